/*
 * Generates SQLite-flavoured table DDL from table schemas, maps native type names back to column
 * types, and wraps ADO-style connections and commands for the data layer. The base `AlterTableSql`
 * emits one ADD or ALTER per changed column. `CJetSqlBase` instead rebuilds the whole table: it
 * creates a copy that merges schema and existing columns, copies the rows, drops the old table,
 * renames the copy and recreates the indexes. `CAdoCommand::BeforeExecute` must run before
 * `DoExecute` or `DoOpen`, since it builds the query or table object they use. `CAdoConnection`
 * counts nested transactions over one real transaction. `CMsAccessDbService` creates its engine
 * and SQL generator once and gives both to every gateway it makes.
 */
#include "framework7/data/jet_engine.h"

#include <strings.h>
#include <unistd.h>

#include <filesystem>

#include "framework7/data/db_schema.h"
#include "framework7/rtl/diagnostics.h"
#include "framework7/rtl/file_utils.h"
#include "framework7/rtl/os_services.h"
#include "platform/database/connection_string.h"
#include "platform/database/errors.h"

namespace fw7 {
namespace {

// True for the six character and memo types; `ColumnDefinition` and `TableSql` give these "
// COLLATE NOCASE", so text compares ignoring case.
bool IsText(TDbColumnDataType type) {
  switch (type) {
    case TDbColumnDataType::FixedAnsiString: case TDbColumnDataType::AnsiString: case TDbColumnDataType::AnsiMemo:
    case TDbColumnDataType::FixedString: case TDbColumnDataType::String: case TDbColumnDataType::Memo:
      return true;
    default:
      return false;
  }
}

// One row of native spellings that all read back as the same column type.
struct NativeNames {
  std::vector<const char*> names;
  TDbColumnDataType type;
};

// The table is built once on first call, as a function-local static. Lookups walk the rows in
// order and compare whole names ignoring case, so only these exact spellings match: "TEXT" gives
// Memo, while the literal "TEXT(n)" gives String.
const std::vector<NativeNames>& NativeTypeTable() {
  using T = TDbColumnDataType;
  static const std::vector<NativeNames> table = {
      {{"DBTYPE_BOOL", "BIT", "BOOLEAN", "LOGICAL", "LOGICAL1", "YESNO"}, T::Boolean},
      {{"DBTYPE_UI1", "TINYINT", "INTEGER1", "BYTE"}, T::Byte},
      {{"DBTYPE_I2", "SMALLINT", "SHORT", "INTEGER2"}, T::Int16},
      {{"DBTYPE_I4", "INTEGER", "LONG", "INT", "INTEGER4"}, T::Int32},
      {{"DBTYPE_VARBINARY", "BINARY", "VARBINARY", "BINARY VARYING", "BIT VARYING"}, T::Bytes},
      {{"DBTYPE_LONGVARBINARY", "IMAGE", "LONGBINARY", "GENERAL", "OLEOBJECT"}, T::Bytes},
      {{"DBTYPE_R4", "REAL", "SINGLE", "FLOAT4", "IEEESINGLE"}, T::Single},
      {{"DBTYPE_R8", "FLOAT", "DOUBLE", "FLOAT8", "IEEEDOUBLE", "NUMBER"}, T::Double},
      {{"DBTYPE_CY", "MONEY", "CURRENCY"}, T::Currency},
      {{"DBTYPE_NUMERIC", "DECIMAL", "NUMERIC", "DEC"}, T::Decimal},
      {{"DBTYPE_WCHAR", "DBTYPE_WVARCHAR", "CHAR", "TEXT(n)", "ALPHANUMERIC", "CHARACTER", "STRING", "VARCHAR",
        "CHARACTER VARYING", "NCHAR", "NATIONAL CHARACTER", "NATIONAL CHAR", "NATIONAL CHARACTER VARYING",
        "NATIONAL CHAR VARYING"},
       T::String},
      {{"DBTYPE_WLONGVARCHAR", "TEXT", "LONGTEXT", "LONGCHAR", "MEMO", "NOTE", "NTEXT"}, T::Memo},
      {{"DBTYPE_DATE", "DATETIME", "DATE", "TIME"}, T::DateTime},
      {{"COUNTER", "AUTOINCREMENT"}, T::AutoIncrement},
      {{"DBTYPE_GUID", "UNIQUEIDENTIFIER", "GUID"}, T::Guid},
  };
  return table;
}

// The default's text goes into the DDL unchanged, except "getdate()" in any case, which becomes
// SQLite's local-time expression. For example, "GetDate()" becomes
// "(datetime('now','localtime'))", in parentheses as SQLite requires for a DEFAULT expression.
std::string DefaultText(const ado::Variant& value) {
  std::string text = value.AsString();
  if (strcasecmp(text.c_str(), "getdate()") == 0) return "(datetime('now','localtime'))";
  return text;
}

// For example, Sized("NCHAR", 8) gives "NCHAR(8)".
std::string Sized(const char* name, int size) { return std::string(name) + "(" + std::to_string(size) + ")"; }

}  // namespace

// CDataDefinitionSqlBase

void CDataDefinitionSqlBase::AlterTableSql(CDbTableSchema& table, CDbColumnSchemaCollection& current,
                                           CDbIndexSchemaCollection&, std::vector<std::string>& statements) {
  // Only schema columns are visited: a new name gives ADD COLUMN and a differing column gives
  // ALTER. Columns found only in `current` are left as they are, and the index collection is
  // ignored.
  for (int i = 0; i < table.Columns.Count(); ++i) {
    CDbColumnSchema& column = table.Columns[i];
    const CDbColumnSchema* existing = current.Find(column.ColumnName);
    if (!existing)
      statements.push_back(AddColumnSql(table.TableName, column));
    else if (ColumnNeedsAlter(column, *existing))
      statements.push_back(AlterColumnSql(table.TableName, column));
  }
}

// CJetSqlBase

std::string CJetSqlBase::QuoteName(const std::string& name) { return ado::QuoteIdentifier(name); }

// Sized types append the schema's size, so `String` with size 50 gives "NVARCHAR(50)". `Int64` and
// `Unknown` have no mapping and throw.
std::string CJetSqlBase::ColumnTypeSql(TDbColumnDataType type, int size) {
  using T = TDbColumnDataType;
  switch (type) {
    case T::Boolean: return "BIT";
    case T::Byte: return "TINYINT";
    case T::Int16: return "SMALLINT";
    case T::Int32: return "INTEGER";
    case T::FixedBytes: return Sized("BINARY", size);
    case T::Bytes: return "IMAGE";
    case T::Single: return "REAL";
    case T::Double: return "FLOAT";
    case T::Decimal: return "DECIMAL";
    case T::Currency: return "MONEY";
    case T::FixedAnsiString: return Sized("CHAR", size);
    case T::AnsiString: return Sized("VARCHAR", size);
    case T::AnsiMemo: return "TEXT";
    case T::FixedString: return Sized("NCHAR", size);
    case T::String: return Sized("NVARCHAR", size);
    case T::Memo: return "NTEXT";
    case T::DateTime: return "DATETIME";
    // The table's key: "INTEGER PRIMARY KEY AUTOINCREMENT" (CreateTableSql).
    case T::AutoIncrement: return "INTEGER";
    case T::Guid: return "UNIQUEIDENTIFIER";
    // Both cases break out of the switch to the throw below.
    case T::Unknown: case T::Int64: break;
  }
  throw CDbException("Unsupported data type: " + DataTypeName(type));
}

// Throws for a name that appears in no row, so callers never get `Unknown` back.
TDbColumnDataType CJetSqlBase::ColumnTypeFromNative(const std::string& name) {
  for (const NativeNames& entry : NativeTypeTable())
    for (const char* native : entry.names)
      if (strcasecmp(native, name.c_str()) == 0) return entry.type;
  throw CDbException(name + ": Unsupported data type");
}

// Builds "name TYPE [COLLATE NOCASE] [PRIMARY KEY] [UNIQUE] [DEFAULT x] NULL|NOT NULL [REFERENCES
// t(c)]". With `inCreateTable` false, which is the ADD COLUMN form, the key and unique parts are
// left out.
std::string CJetSqlBase::ColumnDefinition(CDbColumnSchema& column, bool inCreateTable) {
  std::string text = QuoteName(column.ColumnName) + " " + ColumnTypeSql(column.DataType, column.Size);
  // A counter is accepted only as a primary key inside CREATE TABLE. It returns early, with no
  // collation, default, null or reference parts.
  if (column.DataType == TDbColumnDataType::AutoIncrement) {
    if (!inCreateTable || !column.PrimaryKey)
      throw CDbException("Unsupported data type: AutoIncrement is only a table's key");
    return text + " PRIMARY KEY AUTOINCREMENT NOT NULL";
  }
  if (IsText(column.DataType)) text += " COLLATE NOCASE";
  if (inCreateTable && column.PrimaryKey) text += " PRIMARY KEY";
  if (inCreateTable && column.Unique) text += " UNIQUE";
  if (!column.DefaultValue.IsClear()) text += " DEFAULT " + DefaultText(column.DefaultValue);
  // SQLite adds a NOT NULL column to a table only with a default.
  text += column.AllowNull || (!inCreateTable && column.DefaultValue.IsClear()) ? " NULL" : " NOT NULL";
  if (!column.ForeignTableName.empty()) {
    text += " REFERENCES " + QuoteName(column.ForeignTableName);
    // Without a column name, the reference names only the table.
    if (!column.ForeignColumnName.empty()) text += "(" + QuoteName(column.ForeignColumnName) + ")";
  }
  return text;
}

// A null `current` means a plain create, with no existing columns to merge.
std::string CJetSqlBase::CreateTableSql(CDbTableSchema& table) { return TableSql(table, table.TableName, nullptr); }

// When `current` is given, this builds the rebuild copy: schema columns are adjusted against the
// existing ones, and columns only in `current` are appended.
std::string CJetSqlBase::TableSql(CDbTableSchema& table, const std::string& name, CDbColumnSchemaCollection* current) {
  std::string text = "CREATE TABLE " + QuoteName(name) + " (";
  bool hasPrimaryColumn = false;
  for (int i = 0; i < table.Columns.Count(); ++i) {
    // The column is copied, so the adjustments below never change the caller's schema.
    CDbColumnSchema column = table.Columns[i];
    if (current) {
      const CDbColumnSchema* existing = current->Find(column.ColumnName);
      // A new column without a default is made nullable because the row copy in `AlterTableSql`
      // gives it no value. An existing column keeps allowing nulls if it did before.
      column.AllowNull = column.AllowNull || (existing ? existing->AllowNull : column.DefaultValue.IsClear());
      // A column the schema would not change keeps its type and size: a
      // rebuild for another column never narrows it.
      if (existing && !ColumnNeedsAlter(column, *existing)) {
        column.DataType = existing->DataType;
        column.Size = existing->Size;
      }
    }
    if (i > 0) text += ", ";
    text += ColumnDefinition(column, true);
    hasPrimaryColumn = hasPrimaryColumn || column.PrimaryKey;
  }
  // Columns only in the existing table are carried over so the INSERT, which lists every current
  // column, finds them. They keep their native type name when one was read, but get no key,
  // default or reference.
  for (int i = 0; current && i < current->Count(); ++i) {
    CDbColumnSchema& own = (*current)[i];
    if (table.Columns.Find(own.ColumnName)) continue;
    text += ", " + QuoteName(own.ColumnName) + " " +
            (own.NativeDataTypeName.empty() ? ColumnTypeSql(own.DataType, own.Size) : own.NativeDataTypeName) +
            (IsText(own.DataType) ? " COLLATE NOCASE" : "") + (own.AllowNull ? " NULL" : " NOT NULL");
  }
  // A table-level key is written only when no column carries PrimaryKey. The first primary index
  // is used, and its ColumnNames are written as stored, unquoted.
  if (!hasPrimaryColumn) {
    for (int i = 0; i < table.Indexes.Count(); ++i) {
      if (!table.Indexes[i].Primary) continue;
      text += ", CONSTRAINT PK_CONSTRAINT PRIMARY KEY (" + table.Indexes[i].ColumnNames + ")";
      break;
    }
  }
  return text + ")";
}

// The primary index is skipped because the CREATE TABLE already holds the key. IndexName and
// ColumnNames are written verbatim.
void CJetSqlBase::CreateIndexesSql(CDbTableSchema& table, std::vector<std::string>& statements) {
  for (int i = 0; i < table.Indexes.Count(); ++i) {
    CDbIndexSchema& index = table.Indexes[i];
    if (index.Primary) continue;
    statements.push_back(std::string("CREATE") + (index.Unique ? " UNIQUE" : "") + " INDEX " + index.IndexName +
                         " ON " + QuoteName(table.TableName) + " (" + index.ColumnNames + ")");
  }
}

// Foreign keys stand inline in CREATE TABLE: SQLite adds none afterwards.
void CJetSqlBase::CreateForeignKeysSql(CDbTableSchema&, std::vector<std::string>&) {}

std::string CJetSqlBase::AddColumnSql(const std::string& tableName, CDbColumnSchema& column) {
  // This passes `inCreateTable` false, so an AutoIncrement column throws here.
  return "ALTER TABLE " + QuoteName(tableName) + " ADD COLUMN " + ColumnDefinition(column, false);
}

std::string CJetSqlBase::DropColumnSql(const std::string& tableName, const std::string& columnName) {
  return "ALTER TABLE " + QuoteName(tableName) + " DROP COLUMN " + QuoteName(columnName);
}

// Always throws. `CJetSqlBase::AlterTableSql` rebuilds the table and never calls this.
std::string CJetSqlBase::AlterColumnSql(const std::string& tableName, CDbColumnSchema& column) {
  throw CDbException("Column '" + column.ColumnName + "' of table '" + tableName +
                     "' cannot be altered in place: the table is rebuilt");
}

// Emits nothing unless some schema column is new or differs. Otherwise it emits the statements of
// a full rebuild that keeps the table's rows and indexes.
void CJetSqlBase::AlterTableSql(CDbTableSchema& table, CDbColumnSchemaCollection& current,
                                CDbIndexSchemaCollection& currentIndexes, std::vector<std::string>& statements) {
  bool changes = false;
  // The scan stops at the first new or changed column. Columns found only in `current` never start
  // a rebuild.
  for (int i = 0; i < table.Columns.Count() && !changes; ++i) {
    const CDbColumnSchema* existing = current.Find(table.Columns[i].ColumnName);
    changes = !existing || ColumnNeedsAlter(table.Columns[i], *existing);
  }
  if (!changes) return;
  // For example, table "Orders" is rebuilt as "Orders_rumboRebuild".
  const std::string name = QuoteName(table.TableName), rebuilt = table.TableName + "_rumboRebuild";
  std::string columns;
  // The copied columns come from the existing table. `TableSql` keeps all of them in the rebuilt
  // table, so the INSERT below matches column for column.
  for (int i = 0; i < current.Count(); ++i) columns += (i > 0 ? ", " : "") + QuoteName(current[i].ColumnName);
  // The statements are bracketed by SAVEPOINT and RELEASE so they stand or fall together. The copy
  // must precede the drop, and the rename must follow it, because until then the name is taken.
  statements.push_back("SAVEPOINT rebuild_table");
  statements.push_back(TableSql(table, rebuilt, &current));
  statements.push_back("INSERT INTO " + QuoteName(rebuilt) + " (" + columns + ") SELECT " + columns + " FROM " + name);
  statements.push_back("DROP TABLE " + name);
  statements.push_back("ALTER TABLE " + QuoteName(rebuilt) + " RENAME TO " + name);
  // Dropping the table also dropped its indexes, so the schema's indexes are made again on the
  // renamed table.
  CreateIndexesSql(table, statements);
  // Existing indexes that the schema does not name are recreated from what was read.
  for (int i = 0; i < currentIndexes.Count(); ++i) {
    CDbIndexSchema& index = currentIndexes[i];
    // The key and SQLite's own indexes come back with the table, the schema's were made above.
    if (index.Primary || index.IndexName.rfind("sqlite_", 0) == 0 || table.Indexes.Find(index.IndexName)) continue;
    std::string indexColumns;
    // The stored list is split on ';' and each part is quoted. For example, "A;B" gives "\"A\",
    // \"B\"". The last find returns npos, so substr takes the rest of the text and the loop ends.
    for (std::size_t start = 0, end = 0; end != std::string::npos; start = end + 1) {
      end = index.ColumnNames.find(';', start);
      indexColumns += (start > 0 ? ", " : "") + QuoteName(index.ColumnNames.substr(start, end - start));
    }
    statements.push_back(std::string("CREATE") + (index.Unique ? " UNIQUE" : "") + " INDEX " +
                         QuoteName(index.IndexName) + " ON " + name + " (" + indexColumns + ")");
  }
  statements.push_back("RELEASE rebuild_table");
}

// CAdoCommand

ado::TADOConnection& CAdoCommand::AdoConnection() {
  // The command must belong to a `CAdoConnection`; the assert stops any other connection type.
  auto* connection = dynamic_cast<CAdoConnection*>(Connection());
  CTrace::Assert(connection != nullptr, "CAdoCommand needs a CAdoConnection");
  return connection->Connection();
}

// False before the first `BeforeExecute` and for a whole-table command.
bool CAdoCommand::GetPrepared() { return query_ && query_->Prepared(); }

// Ignored when no query object exists yet.
void CAdoCommand::SetPrepared(bool value) {
  if (query_) query_->SetPrepared(value);
}

// A table command keeps only a table object and a statement keeps only a query, so `DoOpen` and
// `DoExecute` find exactly one of them. Each object is closed before its connection and text are
// replaced.
void CAdoCommand::BeforeExecute() {
  if (CommandType() == ctTable) {
    query_.reset();
    if (!table_) table_ = std::make_unique<ado::TADOTable>();
    table_->Close();
    table_->SetConnection(&AdoConnection());
    table_->SetTableName(CommandText());
  } else {
    table_.reset();
    if (!query_) query_ = std::make_unique<ado::TADOQuery>();
    query_->Close();
    query_->SetConnection(&AdoConnection());
    // The NoParseParameters option turns off parameter parsing of the SQL text.
    query_->SetParamCheck(!(Options & NoParseParameters));
    query_->SetSQL(CommandText());
    query_->SetCommandTimeout(CommandTimeout);
    // The counts must agree. Values are then matched by name, not by position.
    CTrace::Assert(query_->Parameters().Count() == Parameters().Count(), "Parameters do not match the statement");
    for (int i = 0; i < Parameters().Count(); ++i) {
      ado::TParameter& target = query_->Parameters().ParamByName(Parameters()[i].Name);
      // `ftUnknown` leaves the type the query gave the parameter.
      if (Parameters()[i].DataType != ado::TFieldType::ftUnknown) target.DataType = Parameters()[i].DataType;
      target.Value = Parameters()[i].Value;
    }
  }
  CDbCommand::BeforeExecute();
}

// Only a statement can execute; a whole-table command fails the assert.
int CAdoCommand::DoExecute() {
  CTrace::Assert(query_ != nullptr, "A whole-table command is no statement");
  return query_->ExecSQL();
}

// Opens the rows and returns the first field of the first row. It returns an empty variant when
// there are no columns, no rows or a null value.
ado::Variant CAdoCommand::DoExecuteScalar() {
  ado::TDataSet* rows = DoOpen();
  if (rows->FieldCount() == 0 || rows->Eof() || rows->Fields(0).IsNull()) return {};
  return rows->Fields(0).Value();
}

ado::TDataSet* CAdoCommand::DoOpen() {
  // The query is preferred; after `BeforeExecute`, exactly one of the two exists.
  ado::TDataSet* rows = query_ ? static_cast<ado::TDataSet*>(query_.get()) : table_.get();
  rows->Open();
  return rows;
}

// CAdoConnection

CDbCommand* CAdoConnection::DoCreateCommand() { return New<CAdoCommand>(nullptr); }

// Only the outermost call begins a real transaction and resets the count. The nesting depth is
// returned: 1, then 2, and so on.
int CAdoConnection::BeginTransaction() {
  if (!connection_.InTransaction()) {
    depth_ = 0;
    connection_.BeginTrans();
  }
  return ++depth_;
}

// Inner commits only count down; the real commit happens when the depth reaches zero.
void CAdoConnection::CommitTransaction() {
  --depth_;
  if (connection_.InTransaction() && depth_ <= 0) {
    depth_ = 0;
    connection_.CommitTrans();
  }
}

// A rollback at any depth rolls back the whole real transaction and resets the count. For example,
// at depth 2 it also undoes the depth-1 work.
void CAdoConnection::RollbackTransaction() {
  --depth_;
  if (connection_.InTransaction()) {
    depth_ = 0;
    connection_.RollbackTrans();
  }
}

void CAdoConnection::GetTableNames(std::vector<std::string>& list, bool systemTables) {
  connection_.GetTableNames(list, systemTables);
}

void CAdoConnection::GetIndexSchemas(const std::string& table, CDbIndexSchemaCollection& indexes) {
  ado::TIndexDefs defs;
  connection_.GetIndexDefs(table, defs);
  // Replaces, never appends: one schema is added per index definition read.
  indexes.Clear();
  for (const ado::TIndexDef& def : defs) indexes.Add().AssignIndexDef(def);
}

// Connection strings

void CAdoMsAccessConnectionStringBuilder::BuildConnectionString(std::string& text) {
  text = ado::JetConnectionString(ConnectionInfo->DatabaseName, ConnectionInfo->Password);
}

CAdoMsAccessEngine::CAdoMsAccessEngine(TComponent* owner)
    : CAdoEngine(owner), builder_(New<CAdoMsAccessConnectionStringBuilder>(this)) {}

// The one builder is reused, and the connection info is set on each call.
void CAdoMsAccessEngine::BuildConnectionString(CDbConnectionInfo* info, std::string& text) {
  builder_->ConnectionInfo = info;
  builder_->BuildConnectionString(text);
}

// CMsAccessDbService

CDbEngine* CMsAccessDbService::Engine() {
  // Created on first use, then the same engine is returned every time.
  if (!engine_) engine_ = CreateEngine();
  return engine_;
}

CDataDefinitionSqlBase* CMsAccessDbService::Sql() {
  if (!sql_) sql_ = CreateSql();
  return sql_;
}

// Every gateway gets the service's shared engine and SQL generator.
CDbGateway* CMsAccessDbService::CreateGateway(TComponent* owner) {
  CDbGateway* gateway = New<CDbGateway>(owner);
  gateway->Engine = Engine();
  gateway->Sql = Sql();
  return gateway;
}

// Only records the file, password and user name on a new gateway; connecting is left to the
// gateway.
CDbGateway* CMsAccessDbService::OpenDatabase(TComponent* owner, const std::string& fileName,
                                             const std::string& password, const std::string& userName) {
  CDbGateway* gateway = CreateGateway(owner);
  gateway->ConnectionInfo().DatabaseName = fileName;
  gateway->ConnectionInfo().Password = password;
  gateway->ConnectionInfo().UserName = userName;
  return gateway;
}

std::string CMsAccessDbService::TemplateFileName() {
  if (!TemplateFile.empty()) return TemplateFile;
  // Without a set TemplateFile, the running module's file name is used with its extension changed
  // to ".tdf".
  return CPath::ChangeFileExt(OsServices().ModuleFileName(), ".tdf");
}

void CMsAccessDbService::CreateDatabase(const std::string& fileName) {
  const std::string source = TemplateFileName();
  // The template must exist before it is copied to the new database file.
  CheckFileExists(source);
  CopyFile(source, fileName, false);
}

}  // namespace fw7
