// The data access core (unit KuDB): database descriptors, field definitions,
// the abstract engine with its SQL quoting and schema operations, the
// abstract connection and the SQL statement with named parameters. The data
// sets, field and index definitions are the platform's (platform/database).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework6/rtl/exceptions.h"
#include "framework6/rtl/lists.h"
#include "framework6/rtl/persistence.h"
#include "framework6/rtl/version.h"
#include "platform/database/data_set.h"

namespace fw6 {

using ado::TFieldType;

class CDBException : public CRuntimeException {
 public:
  explicit CDBException(const std::string& message = "CDBException") : CRuntimeException(message) {}
  const char* ClassName() const override { return "CDBException"; }
};

// The platform's name of a field type ("String", "SmallInt", ...; the first
// 38 types).
std::string FieldTypeName(TFieldType type);
// The type whose name equals the text in any case, else ftUnknown.
TFieldType FieldTypeFromName(const std::string& name);
// String, memo, formatted memo, fixed char and wide string.
bool IsStringFieldType(TFieldType type);

// Names written into SQL without quotes (index names, index fields, tables
// and columns some statements name as given) must be letters, digits and
// "_": CDBException "Invalid name '%s'" otherwise.
void CheckPlainName(const std::string& name);
// The same for each part of "owner.table".
void CheckPlainQualifiedName(const std::string& name);

// An index definition's fields ("a;b") as "a,b", each name plain; with
// descending "a DESC,b DESC".
std::string IndexFieldList(const std::string& fields, bool descending = false);
// "create [unique ]index NAME on TABLE (FIELDS )" (IndexFieldList, descending
// for an ixDescending index).
std::string CreateIndexSql(const std::string& table, const ado::TIndexDef& index);

enum TDatabaseType { dbtDefault, dbtParadox, dbtMSAccess, dbtMSSQLServer, dbtOther };

class CDatabaseDescriptor : public CPersistent {
  FW6_CLONEABLE_CLASS(CDatabaseDescriptor, CPersistent)

 public:
  CDatabaseDescriptor();
  ~CDatabaseDescriptor() override;

  std::string ServerName, DatabaseName, AliasName, Path;
  TDatabaseType DatabaseType = dbtDefault;
  CLongVersion* Version() const { return version_; }
  std::string Description;

  void Clear();
  virtual bool IsSQLServer() const { return DatabaseType == dbtMSSQLServer; }

 protected:
  void AssignFrom(const CPersistent* source) override;

 private:
  CLongVersion* version_;
};

class CDBFieldDef : public CPersistent {
  FW6_CLONEABLE_CLASS(CDBFieldDef, CPersistent)

 public:
  CDBFieldDef();
  ~CDBFieldDef() override;

  std::string FieldName, DisplayLabel;
  TFieldType DataType = TFieldType::ftUnknown;
  int DataSize = 0;
  TStrings* Macros() const { return macros_; }

  // From a platform field definition (its name as display label) or field.
  void AssignFieldDef(const ado::TFieldDef& def);
  void AssignField(const ado::TField& field);

 protected:
  void AssignFrom(const CPersistent* source) override;

 private:
  void Set(const std::string& name, const std::string& label, TFieldType type, int size);
  TStrings* macros_;
};

struct CDBOpenDataSetContext {
  // A server-side cursor; the SQL Server engine then reads field
  // definitions from a one-row query.
  bool ServerSide = false;
  int CommandTimeout = 0;
};

class CAbstractDBConnection;

class CAbstractDBEngine : public CComponent {
  DELPHI_CLASS(CAbstractDBEngine, CComponent)

 public:
  using CComponent::CComponent;

  virtual TDatabaseType DatabaseType() = 0;
  virtual std::string QuoteName(const std::string& name) { return name; }
  virtual std::string QuoteString(const std::string& text);
  virtual std::string DateLiteral(const std::string& text) { return QuoteString(text); }
  virtual std::string NowLiteral();
  virtual std::string WildcardChar() { return "%"; }
  virtual std::string FieldTypeSql(TFieldType type, int size) = 0;
  virtual bool TableExists(const std::string& connectionName, const std::string& table);
  virtual void CreateTable(const std::string& connectionName, const std::string& table,
                           const ado::TIndexDefs& indexDefs, const ado::TFieldDefs& fieldDefs) = 0;
  virtual std::unique_ptr<ado::TDataSet> CreateDataSet(const std::string& connectionName) = 0;
  // Mode 1 opens a statement that begins with "select" and executes any
  // other; mode 2 always opens.
  virtual void ExecuteSql(ado::TDataSet& dataSet, const std::string& text, int mode, CParameters* parameters,
                          const CDBOpenDataSetContext* context) = 0;
  virtual void Prepare(ado::TDataSet& dataSet, const std::string& text) = 0;
  virtual void Unprepare(ado::TDataSet& dataSet) = 0;
  virtual void SetParameters(ado::TDataSet& dataSet, CParameters& parameters) = 0;
  virtual void AddColumn(const std::string& connectionName, const std::string& table, int size, TFieldType type,
                         const std::string& column) = 0;
  virtual void DropColumn(const std::string& connectionName, const std::string& table,
                          const std::string& column) = 0;
  // "drop index NAME on TABLE" (the name plain).
  virtual void DropIndex(const std::string& connectionName, const std::string& table, const std::string& index);
  // CreateIndexSql.
  virtual void CreateIndex(const std::string& connectionName, const std::string& table, const ado::TIndexDef& index);
  // Rebuilds the column through a temporary one, in one transaction; the
  // indexes over the column are dropped before and made again after it.
  virtual void AlterColumn(const std::string& connectionName, const std::string& table, int size, TFieldType type,
                           const std::string& newName, const std::string& oldName);
  virtual std::unique_ptr<ado::TDataSet> OpenTable(const std::string& connectionName, const std::string& table,
                                                   const CDBOpenDataSetContext* context = nullptr) = 0;
  virtual void OpenDataSet(ado::TDataSet& dataSet, const CDBOpenDataSetContext* context);
  virtual void GetTableNames(const std::string& connectionName, bool systemTables, TStrings& list) = 0;
  // One CDBFieldDef per field of the table, added to the list (owned by it).
  virtual void GetFieldDefs(const std::string& connectionName, const std::string& table, CObjectList& list);
  virtual int RecordCount(ado::TDataSet& dataSet, bool flag);
  virtual void SetParamValue(CParameters& parameters, const std::string& name, const Variant& value);
  // The trimmed text as an integer, null when empty.
  virtual void SetParamInteger(CParameters& parameters, const std::string& name, const std::string& text);
  virtual void CreateDatabase(CDatabaseDescriptor& descriptor) = 0;
  virtual std::string DatabaseFileName(const CDatabaseDescriptor& descriptor) = 0;

  // The transaction the general rebuild runs in; engines without one run
  // the steps as they come.
  virtual void BeginWork(const std::string& /*connectionName*/) {}
  virtual void CommitWork(const std::string& /*connectionName*/) {}
  virtual void RollbackWork(const std::string& /*connectionName*/) {}

 protected:
  // Executes a statement on a data set made for the connection.
  void RunSql(const std::string& connectionName, const std::string& sql);

 private:
  void CopyColumn(const std::string& connectionName, const std::string& table, const std::string& from,
                  const std::string& to, const std::string& source);
};

class CFileBasedDBEngine : public CAbstractDBEngine {
  DELPHI_CLASS(CFileBasedDBEngine, CAbstractDBEngine)

 public:
  using CAbstractDBEngine::CAbstractDBEngine;
  std::string DatabaseFileName(const CDatabaseDescriptor& descriptor) override { return descriptor.Path; }
};

class CSQLBasedDBEngine : public CAbstractDBEngine {
  DELPHI_CLASS(CSQLBasedDBEngine, CAbstractDBEngine)

 public:
  using CAbstractDBEngine::CAbstractDBEngine;
  std::string DatabaseFileName(const CDatabaseDescriptor&) override { return {}; }
};

class CAbstractDBConnection : public CComponent {
  DELPHI_CLASS(CAbstractDBConnection, CComponent)

 public:
  explicit CAbstractDBConnection(TComponent* owner);
  void BeforeDestruction() override;

  CDatabaseDescriptor* Descriptor() const { return descriptor_.get(); }
  // Made by CreateEngine on first use, owned by the connection.
  CAbstractDBEngine* Engine();

  virtual bool GetConnected() = 0;
  virtual bool GetLoginPrompt() = 0;
  virtual void SetLoginPrompt(bool value) = 0;
  virtual void Open() = 0;
  virtual void Close() = 0;
  virtual bool InTransaction() = 0;
  virtual void BeginTransaction() = 0;
  virtual void CommitTransaction() = 0;
  virtual void RollbackTransaction() = 0;
  virtual void ExecuteSql(const std::string& text);
  void SetActive(bool active);

 protected:
  virtual CAbstractDBEngine* CreateEngine() = 0;
  void Notification(TComponent* component, delphi::TOperation operation) override;

 private:
  TOwned<CDatabaseDescriptor> descriptor_;
  CAbstractDBEngine* engine_ = nullptr;
};

class CSQLStatement : public CComponent {
  DELPHI_COMPONENT_CLASS(CSQLStatement, CComponent)

 public:
  explicit CSQLStatement(TComponent* owner);
  ~CSQLStatement() override;

  CAbstractDBConnection* Connection() const { return connection_; }
  virtual void SetConnection(CAbstractDBConnection* connection);
  const std::string& Text() const { return text_; }
  // A text that differs in any way, letter case too, replaces the statement.
  virtual void SetText(const std::string& text);
  bool Prepared() const { return prepared_; }
  virtual void SetPrepared(bool value);
  virtual void Execute();
  // Prepares (with parameters only, when auto-prepare is on) and executes.
  void Run();

  ado::TDataSet* DataSet() const { return dataSet_.get(); }
  CParameters* Parameters() const { return parameters_.get(); }
  bool ParseParameters = true;
  bool AutoPrepare = true;
  int Mode = 1;
  CDBOpenDataSetContext Context;

 private:
  void CheckConnection() const;
  void Parse();

  CAbstractDBConnection* connection_ = nullptr;
  std::string text_;
  std::unique_ptr<ado::TDataSet> dataSet_;
  TOwned<CParameters> parameters_;
  bool prepared_ = false;
};

}  // namespace fw6
