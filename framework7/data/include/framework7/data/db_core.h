// The data layer's core (units KuDbUtils and KuDb): the database exception and
// conversions, column data types, parameters, commands, connections,
// connection information, connection-string builders, engines, the SQL
// dialect base and the gateway that shares one connection.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework7/rtl/classes.h"
#include "framework7/rtl/exceptions.h"
#include "platform/database/data_set.h"
#include "platform/database/variant.h"

namespace fw7 {

// The data layer's exceptions: a message, or the class name without one.
#define FW7_DATA_EXCEPTION(Name, Parent)                                      \
  class Name : public Parent {                                                \
   public:                                                                    \
    explicit Name(const std::string& message = {})                            \
        : Parent(message.empty() ? std::string(#Name) : message) {}           \
    const char* ClassName() const override { return #Name; }                  \
  };

FW7_DATA_EXCEPTION(CDbException, CSystemException)

enum class TDbColumnDataType {
  Unknown, Boolean, Byte, Int16, Int32, Int64, FixedBytes, Bytes, Single, Double, Decimal, Currency,
  FixedAnsiString, AnsiString, AnsiMemo, FixedString, String, Memo, DateTime, AutoIncrement, Guid
};
std::string DataTypeName(TDbColumnDataType type);
// FixedBytes, FixedAnsiString, AnsiString, FixedString and String.
bool DataTypeHasSize(TDbColumnDataType type);

enum class TDbColumnForeignKeyAction { cfkNone, cfkCascade };
std::string ForeignKeyActionName(TDbColumnForeignKeyAction action);

class CDbConvert {
 public:
  static bool TextToBoolean(const std::string& text);
  static std::string FieldText(ado::TDataSet& dataSet, const std::string& fieldName);
  static std::string FieldText(ado::TDataSet& dataSet, int fieldIndex);
  static TDbColumnDataType DataTypeFromText(const std::string& text);
  static TDbColumnDataType DataTypeFromFieldType(ado::TFieldType type);
};

struct CDbDataParameter {
  std::string Name;
  ado::TFieldType DataType = ado::TFieldType::ftUnknown;
  ado::Variant Value;
};

class CDbDataParameters {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  CDbDataParameter& operator[](int index) { return items_.at(index); }
  CDbDataParameter* Find(const std::string& name);
  CDbDataParameter& ParamByName(const std::string& name);
  CDbDataParameter& Add(const std::string& name);
  void Clear() { items_.clear(); }

 private:
  std::vector<CDbDataParameter> items_;
};

class CDbConnection;

class CDbCommand : public CComponent {
  FW7_CLASS(CDbCommand, CComponent)

 public:
  static constexpr std::uint32_t NoParseParameters = 1;
  static constexpr std::uint32_t AutoPrepare = 2;
  static constexpr int ctText = 0;
  static constexpr int ctTable = 1;

  explicit CDbCommand(TComponent* owner) : CComponent(owner) {}
  void BeforeDestruction() override;

  std::uint32_t Options = 0;
  int CommandType() const { return commandType_; }
  virtual void SetCommandType(int type) { commandType_ = type; }
  const std::string& CommandText() const { return commandText_; }
  virtual void SetCommandText(const std::string& text);
  CDbConnection* Connection() const { return connection_; }
  virtual void SetConnection(CDbConnection* connection) { connection_ = connection; }
  CDbDataParameters& Parameters() { return parameters_; }
  int CommandTimeout = 0;

  virtual bool GetPrepared() = 0;
  virtual void SetPrepared(bool value) = 0;

  // The rows affected.
  int ExecuteNonQuery();
  // The command's data set, owned by the command.
  ado::TDataSet* ExecuteDataSet();
  // The first field of the first row; unassigned when none or null.
  ado::Variant ExecuteScalar();

 protected:
  virtual int DoExecute() = 0;
  virtual ado::Variant DoExecuteScalar() = 0;
  virtual ado::TDataSet* DoOpen() = 0;
  virtual void ParseParameters();
  virtual void BeforeExecute();

 private:
  template <typename F>
  auto Traced(F run) -> decltype(run());
  int commandType_ = ctText;
  std::string commandText_;
  CDbConnection* connection_ = nullptr;
  CDbDataParameters parameters_;
};

class CDbColumnSchemaCollection;
class CDbIndexSchemaCollection;

class CDbConnection : public CComponent {
  FW7_CLASS(CDbConnection, CComponent)

 public:
  explicit CDbConnection(TComponent* owner) : CComponent(owner) {}
  void BeforeDestruction() override;

  virtual std::string GetConnectionString() = 0;
  virtual void SetConnectionString(const std::string& text) = 0;
  virtual int GetConnectionTimeout() = 0;
  virtual void SetConnectionTimeout(int seconds) = 0;
  virtual bool GetLoginPrompt() = 0;
  virtual void SetLoginPrompt(bool value) = 0;
  virtual bool GetConnected() = 0;
  virtual void SetConnected(bool value) = 0;
  virtual CDbCommand* DoCreateCommand() = 0;
  virtual bool InTransaction() = 0;
  virtual int BeginTransaction() = 0;
  virtual void CommitTransaction() = 0;
  virtual void RollbackTransaction() = 0;
  virtual void GetTableNames(std::vector<std::string>& list, bool systemTables) = 0;
  virtual void GetColumnNames(const std::string& table, std::vector<std::string>& list);
  virtual void GetQueryFieldNames(const std::string& statement, std::vector<std::string>& list);
  // The table's indexes (table name unquoted); none where the connection
  // cannot tell.
  virtual void GetIndexSchemas(const std::string& table, CDbIndexSchemaCollection& indexes);

  void Open() { SetActive(true); }
  void Close() { SetActive(false); }
  void SetActive(bool value);
  // The caller frees the command.
  CDbCommand* CreateCommand();
  int ExecuteSql(const std::string& text);
  bool TableExists(const std::string& name);
  void GetColumnSchemas(const std::string& table, CDbColumnSchemaCollection& columns);
};

class CDbConnectionInfo : public CPersistent {
  FW7_CLASS(CDbConnectionInfo, CPersistent)

 public:
  std::string ServerName, DatabaseName, UserName, Password;
  void Assign(const TPersistent* source) override;
};

class CDbConnectionStringBuilder : public CComponent {
  FW7_CLASS(CDbConnectionStringBuilder, CComponent)

 public:
  explicit CDbConnectionStringBuilder(TComponent* owner) : CComponent(owner) {}
  CDbConnectionInfo* ConnectionInfo = nullptr;
  virtual void BuildConnectionString(std::string& text) = 0;
};

class CDbEngine : public CComponent {
  FW7_CLASS(CDbEngine, CComponent)

 public:
  explicit CDbEngine(TComponent* owner) : CComponent(owner) {}
  virtual void BuildConnectionString(CDbConnectionInfo* info, std::string& text) = 0;
  virtual CDbConnection* DoCreateConnection() = 0;
  CDbConnection* CreateConnectionFromText(const std::string& text);
  CDbConnection* CreateConnectionFor(CDbConnectionInfo* info);
};

class CSqlBase : public CComponent {
  FW7_CLASS(CSqlBase, CComponent)

 public:
  explicit CSqlBase(TComponent* owner) : CComponent(owner) {}
  virtual std::string QuoteName(const std::string& name) { return name; }
  virtual std::string QuoteString(const std::string& text);
  virtual std::string DateTimeLiteral(const std::string& text) { return QuoteString(text); }
  virtual std::string CurrentDateTimeSql() = 0;
  virtual std::string WildcardChar() { return "%"; }
};

class CDbGateway : public CComponent {
  FW7_CLASS(CDbGateway, CComponent)

 public:
  explicit CDbGateway(TComponent* owner);
  void BeforeDestruction() override;

  CDbEngine* Engine = nullptr;
  CSqlBase* Sql = nullptr;
  CDbConnectionInfo& ConnectionInfo() { return *connectionInfo_; }
  int UseCount() const { return useCount_; }

  // Nil without an engine; every call raises the use count.
  CDbConnection* AcquireConnection(bool open);
  bool ReleaseConnection(CDbConnection*& connection);
  std::string QuoteString(const std::string& text) { return Sql->QuoteString(text); }
  std::string CurrentDateTimeSql() { return Sql->CurrentDateTimeSql(); }

 private:
  TOwned<CDbConnectionInfo> connectionInfo_;
  CDbConnection* connection_ = nullptr;
  int useCount_ = 0;
};

// Framework routines this layer uses.
int IndexOfText(const std::string& text, const std::vector<std::string>& list, int lastIndex = -1);
std::string Enclose(const std::string& text, char left, char right, bool onlyWhenMissing);
std::string Unquote(const std::string& text, char left, char right);
int CompareVersionText(const std::string& a, const std::string& b);
FW7_DATA_EXCEPTION(CFileNotFoundException, CIOException)
// Raises CFileNotFoundException "File '%s' not found." when the file is missing.
void CheckFileExists(const std::string& name);
// Raises CIOException "Cannot copy file '%s'\rto '%s'" on failure. Without
// overwrite the copy is written under a temporary name beside the target and
// linked into place, so an existing file is never replaced and no half copy
// is ever seen under the target's name.
void CopyFile(const std::string& source, const std::string& target, bool overwrite);

}  // namespace fw7
