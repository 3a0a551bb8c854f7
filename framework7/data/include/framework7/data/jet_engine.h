// The desktop database (units KuMsAccess, KuAdo, KuAdoMsAccess,
// KuMsAccessDataSource): the data-definition dialect, written as SQLite SQL
// with the Jet type names kept as declared types; the ADO command, connection
// and engine on platform/database; the connection-string builder; and the
// service that opens database files as gateways and creates new ones.
#pragma once
#include <string>
#include <vector>

#include "framework7/data/db_core.h"
#include "platform/database/connection.h"
#include "platform/database/query.h"
#include "platform/database/table.h"

namespace fw7 {

struct CDbTableSchema;
struct CDbColumnSchema;
class CDbColumnSchemaCollection;
class CDbIndexSchemaCollection;

class CDataDefinitionSqlBase : public CSqlBase {
  FW7_CLASS(CDataDefinitionSqlBase, CSqlBase)

 public:
  explicit CDataDefinitionSqlBase(TComponent* owner) : CSqlBase(owner) {}
  virtual std::string ColumnTypeSql(TDbColumnDataType type, int size) = 0;
  virtual TDbColumnDataType ColumnTypeFromNative(const std::string& name) = 0;
  virtual std::string CreateTableSql(CDbTableSchema& table) = 0;
  virtual void CreateIndexesSql(CDbTableSchema& table, std::vector<std::string>& statements) = 0;
  virtual void CreateForeignKeysSql(CDbTableSchema& table, std::vector<std::string>& statements) = 0;
  virtual std::string AddColumnSql(const std::string& tableName, CDbColumnSchema& column) = 0;
  virtual std::string DropColumnSql(const std::string& tableName, const std::string& columnName) = 0;
  virtual std::string AlterColumnSql(const std::string& tableName, CDbColumnSchema& column) = 0;
  // The statements that bring an existing table to its schema, given its
  // columns and indexes as they are: here an added column for each missing
  // one and an altered column for each changed one (ColumnNeedsAlter).
  virtual void AlterTableSql(CDbTableSchema& table, CDbColumnSchemaCollection& current,
                             CDbIndexSchemaCollection& currentIndexes, std::vector<std::string>& statements);
};

// The desktop database's dialect, retargeted to SQLite: COUNTER is an
// INTEGER PRIMARY KEY AUTOINCREMENT, dates are local-time ISO text, text
// columns compare without case, foreign keys are written inline (and not
// enforced). SQLite alters no column and adds none with a default that is
// not constant, so a table that changes is rebuilt: made anew beside the
// old one, filled from it, swapped in and given its indexes again.
class CJetSqlBase : public CDataDefinitionSqlBase {
  FW7_CLASS(CJetSqlBase, CDataDefinitionSqlBase)

 public:
  explicit CJetSqlBase(TComponent* owner) : CDataDefinitionSqlBase(owner) {}
  std::string QuoteName(const std::string& name) override;
  std::string DateTimeLiteral(const std::string& text) override { return QuoteString(text); }
  std::string CurrentDateTimeSql() override { return "datetime('now','localtime')"; }
  std::string ColumnTypeSql(TDbColumnDataType type, int size) override;
  TDbColumnDataType ColumnTypeFromNative(const std::string& name) override;
  std::string CreateTableSql(CDbTableSchema& table) override;
  void CreateIndexesSql(CDbTableSchema& table, std::vector<std::string>& statements) override;
  void CreateForeignKeysSql(CDbTableSchema& table, std::vector<std::string>& statements) override;
  std::string AddColumnSql(const std::string& tableName, CDbColumnSchema& column) override;
  std::string DropColumnSql(const std::string& tableName, const std::string& columnName) override;
  // SQLite has no such statement: CDbException (AlterTableSql rebuilds).
  std::string AlterColumnSql(const std::string& tableName, CDbColumnSchema& column) override;
  // Nothing when the table matches its schema; else its rebuild under a
  // savepoint. The rebuilt table has the schema's columns (an existing one
  // keeps allowing null where it did; a new one without a default allows
  // null, as the rows already there have no value for it), then the columns
  // only the table has, as they are declared; every row is copied, and new
  // columns get their defaults. The schema's indexes and the table's other
  // ones are made again.
  void AlterTableSql(CDbTableSchema& table, CDbColumnSchemaCollection& current,
                     CDbIndexSchemaCollection& currentIndexes, std::vector<std::string>& statements) override;

 private:
  std::string ColumnDefinition(CDbColumnSchema& column, bool inCreateTable);
  // CREATE TABLE under `name` with the schema's columns, those of `current`
  // (when given) adjusted as AlterTableSql says.
  std::string TableSql(CDbTableSchema& table, const std::string& name, CDbColumnSchemaCollection* current);
};

class CAdoConnection;

class CAdoCommand : public CDbCommand {
  FW7_CLASS(CAdoCommand, CDbCommand)

 public:
  explicit CAdoCommand(TComponent* owner) : CDbCommand(owner) {}
  bool GetPrepared() override;
  void SetPrepared(bool value) override;

 protected:
  void BeforeExecute() override;
  int DoExecute() override;
  ado::Variant DoExecuteScalar() override;
  ado::TDataSet* DoOpen() override;

 private:
  ado::TADOConnection& AdoConnection();
  std::unique_ptr<ado::TADOQuery> query_;
  std::unique_ptr<ado::TADOTable> table_;
};

class CAdoConnection : public CDbConnection {
  FW7_CLASS(CAdoConnection, CDbConnection)

 public:
  explicit CAdoConnection(TComponent* owner) : CDbConnection(owner) {}
  ado::TADOConnection& Connection() { return connection_; }

  std::string GetConnectionString() override { return connection_.ConnectionString(); }
  void SetConnectionString(const std::string& text) override { connection_.SetConnectionString(text); }
  int GetConnectionTimeout() override { return connection_.ConnectionTimeout(); }
  void SetConnectionTimeout(int seconds) override { connection_.SetConnectionTimeout(seconds); }
  bool GetLoginPrompt() override { return connection_.LoginPrompt(); }
  void SetLoginPrompt(bool value) override { connection_.SetLoginPrompt(value); }
  bool GetConnected() override { return connection_.Connected(); }
  void SetConnected(bool value) override { connection_.SetConnected(value); }
  CDbCommand* DoCreateCommand() override;
  bool InTransaction() override { return connection_.InTransaction(); }
  int BeginTransaction() override;
  void CommitTransaction() override;
  void RollbackTransaction() override;
  void GetTableNames(std::vector<std::string>& list, bool systemTables) override;
  void GetIndexSchemas(const std::string& table, CDbIndexSchemaCollection& indexes) override;

 private:
  ado::TADOConnection connection_;
  int depth_ = 0;
};

class CAdoEngine : public CDbEngine {
  FW7_CLASS(CAdoEngine, CDbEngine)

 public:
  explicit CAdoEngine(TComponent* owner) : CDbEngine(owner) {}
  CDbConnection* DoCreateConnection() override { return New<CAdoConnection>(nullptr); }
};

class CAdoMsAccessConnectionStringBuilder : public CDbConnectionStringBuilder {
  FW7_CLASS(CAdoMsAccessConnectionStringBuilder, CDbConnectionStringBuilder)

 public:
  explicit CAdoMsAccessConnectionStringBuilder(TComponent* owner) : CDbConnectionStringBuilder(owner) {}
  // Data Source and Jet OLEDB:Database Password, quoted where they need it.
  void BuildConnectionString(std::string& text) override;
};

class CAdoMsAccessEngine : public CAdoEngine {
  FW7_CLASS(CAdoMsAccessEngine, CAdoEngine)

 public:
  explicit CAdoMsAccessEngine(TComponent* owner);
  void BuildConnectionString(CDbConnectionInfo* info, std::string& text) override;

 private:
  CAdoMsAccessConnectionStringBuilder* builder_;
};

class CMsAccessDbService : public CComponent {
  FW7_CLASS(CMsAccessDbService, CComponent)

 public:
  explicit CMsAccessDbService(TComponent* owner) : CComponent(owner) {}
  std::string TemplateFile;
  CDbEngine* Engine();
  CDataDefinitionSqlBase* Sql();
  CDbGateway* CreateGateway(TComponent* owner);
  // Nothing is opened yet.
  CDbGateway* OpenDatabase(TComponent* owner, const std::string& fileName, const std::string& password,
                           const std::string& userName);
  std::string TemplateFileName();
  // Copies the template; an existing file is never replaced.
  void CreateDatabase(const std::string& fileName);

 protected:
  virtual CDbEngine* CreateEngine() { return New<CAdoMsAccessEngine>(this); }
  virtual CDataDefinitionSqlBase* CreateSql() { return New<CJetSqlBase>(this); }

 private:
  CDbEngine* engine_ = nullptr;
  CDataDefinitionSqlBase* sql_ = nullptr;
};

}  // namespace fw7
