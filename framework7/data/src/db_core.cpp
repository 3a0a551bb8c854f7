/*
 * Holds the shared data-access layer: column data type names and conversions, command parameters,
 * commands, connections, engines, string quoting and the gateway that hands out one shared
 * connection. A command parses ":name" parameters whenever its text changes, may prepare itself
 * before running, and logs the failing SQL before rethrowing any error. CDbGateway creates its
 * connection lazily through the Engine and keeps a use count, so each AcquireConnection must be
 * matched by one ReleaseConnection, and the last release frees the connection. The free routines
 * at the end cover case-insensitive list lookup, enclosing and unquoting, version comparison and
 * file checks and copies.
 */
#include "framework7/data/db_core.h"

#include <unistd.h>

#include <filesystem>

#include "delphi/text_utils.h"
#include "framework7/data/db_schema.h"
#include "framework7/rtl/diagnostics.h"
#include "framework7/rtl/version.h"
#include "platform/database/errors.h"
#include "platform/database/parameters.h"

namespace fw7 {
namespace {

// Indexed by the ordinal of TDbColumnDataType, so DataTypeName and DataTypeFromText stay correct
// only while this order matches the enumeration.
constexpr const char* kDataTypeNames[] = {
    "Unknown",     "Boolean",         "Byte",       "Int16",    "Int32",       "Int64",  "FixedBytes",
    "Bytes",       "Single",          "Double",     "Decimal",  "Currency",    "FixedAnsiString",
    "AnsiString",  "AnsiMemo",        "FixedString", "String",  "Memo",        "DateTime",
    "AutoIncrement", "Guid"};

using delphi::SameText;

std::string Trimmed(const std::string& text) {
  std::size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return "";
  // For "  ab \n", begin is 2 and the last non-space is 3, giving substr(2, 2) = "ab"; empty or
  // all-whitespace text gives "".
  return text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
}

}  // namespace

// No range check: the value must lie within the name table.
std::string DataTypeName(TDbColumnDataType type) { return kDataTypeNames[static_cast<int>(type)]; }

// Only these five types carry a length; ColumnNeedsAlter compares sizes just for them.
bool DataTypeHasSize(TDbColumnDataType type) {
  return type == TDbColumnDataType::FixedBytes || type == TDbColumnDataType::FixedAnsiString ||
         type == TDbColumnDataType::AnsiString || type == TDbColumnDataType::FixedString ||
         type == TDbColumnDataType::String;
}

std::string ForeignKeyActionName(TDbColumnForeignKeyAction action) {
  // Every action other than cascade is named "None".
  return action == TDbColumnForeignKeyAction::cfkCascade ? "Cascade" : "None";
}

// CDbConvert

bool CDbConvert::TextToBoolean(const std::string& text) {
  std::string t = Trimmed(text);
  // Trimming first lets " Yes " count as true; any other text, including empty, is false.
  return t == "1" || SameText(t, "y") || SameText(t, "yes") || SameText(t, "t") || SameText(t, "true");
}

std::string CDbConvert::FieldText(ado::TDataSet& dataSet, const std::string& fieldName) {
  return Trimmed(dataSet.FieldByName(fieldName).AsString());
}

std::string CDbConvert::FieldText(ado::TDataSet& dataSet, int fieldIndex) {
  return Trimmed(dataSet.Fields(fieldIndex).AsString());
}

TDbColumnDataType CDbConvert::DataTypeFromText(const std::string& text) {
  // The aliases are tried before the name table, so "INT" and "DATE" resolve without being enum
  // names; text matching neither throws.
  if (SameText(text, "INT") || SameText(text, "INTEGER")) return TDbColumnDataType::Int32;
  if (SameText(text, "AUTOINC")) return TDbColumnDataType::AutoIncrement;
  if (SameText(text, "FLOAT")) return TDbColumnDataType::Single;
  if (SameText(text, "DATE")) return TDbColumnDataType::DateTime;
  for (int i = 0; i < static_cast<int>(std::size(kDataTypeNames)); ++i)
    if (SameText(text, kDataTypeNames[i])) return static_cast<TDbColumnDataType>(i);
  throw CDbException("Not supported column data type: '" + text + "'");
}

// The 8-bit and wide text types, bytes and singles keep their own data types,
// so that every type the dialect writes reads back as itself.
TDbColumnDataType CDbConvert::DataTypeFromFieldType(ado::TFieldType type) {
  using ado::TFieldType;
  switch (type) {
    case TFieldType::ftString: return TDbColumnDataType::AnsiString;
    case TFieldType::ftWideString: return TDbColumnDataType::String;
    case TFieldType::ftSmallint: case TFieldType::ftWord: return TDbColumnDataType::Int16;
    case TFieldType::ftInteger: case TFieldType::ftLargeint: return TDbColumnDataType::Int32;
    case TFieldType::ftByte: return TDbColumnDataType::Byte;
    case TFieldType::ftBoolean: return TDbColumnDataType::Boolean;
    case TFieldType::ftFloat: return TDbColumnDataType::Double;
    case TFieldType::ftSingle: return TDbColumnDataType::Single;
    case TFieldType::ftCurrency: return TDbColumnDataType::Currency;
    case TFieldType::ftBCD: case TFieldType::ftFMTBcd: return TDbColumnDataType::Decimal;
    case TFieldType::ftDate: case TFieldType::ftTime: case TFieldType::ftDateTime: return TDbColumnDataType::DateTime;
    case TFieldType::ftBytes: return TDbColumnDataType::FixedBytes;
    case TFieldType::ftAutoInc: return TDbColumnDataType::AutoIncrement;
    case TFieldType::ftMemo: case TFieldType::ftFmtMemo: return TDbColumnDataType::AnsiMemo;
    case TFieldType::ftWideMemo: return TDbColumnDataType::Memo;
    case TFieldType::ftFixedChar: return TDbColumnDataType::FixedAnsiString;
    case TFieldType::ftFixedWideChar: return TDbColumnDataType::FixedString;
    case TFieldType::ftGuid: return TDbColumnDataType::Guid;
    case TFieldType::ftUnknown: return TDbColumnDataType::Unknown;
    // Field types not listed above go by ordinal: those placed after ftSingle become Unknown, and
    // earlier ones become Bytes.
    default: return static_cast<int>(type) > static_cast<int>(TFieldType::ftSingle) ? TDbColumnDataType::Unknown
                                                                                      : TDbColumnDataType::Bytes;
  }
}

// CDbDataParameters

CDbDataParameter* CDbDataParameters::Find(const std::string& name) {
  // Matches without case and returns the first hit; Add does not reject duplicate names, so a
  // later duplicate is never found.
  for (CDbDataParameter& parameter : items_)
    if (SameText(parameter.Name, name)) return &parameter;
  return nullptr;
}

CDbDataParameter& CDbDataParameters::ParamByName(const std::string& name) {
  if (CDbDataParameter* parameter = Find(name)) return *parameter;
  throw CDbException("Parameter '" + name + "' not found");
}

CDbDataParameter& CDbDataParameters::Add(const std::string& name) {
  // A new parameter has an unknown type and an empty value until the caller sets them.
  items_.push_back(CDbDataParameter{name, ado::TFieldType::ftUnknown, ado::Variant()});
  return items_.back();
}

// CDbCommand

void CDbCommand::BeforeDestruction() {
  // Errors from unpreparing are swallowed so that teardown always reaches the base class.
  try {
    SetPrepared(false);
  } catch (...) {
  }
  CComponent::BeforeDestruction();
}

void CDbCommand::SetCommandText(const std::string& text) {
  // Same text returns early, so parameters already given values survive being assigned the same
  // SQL again.
  if (text == commandText_) return;
  commandText_ = text;
  ParseParameters();
}

void CDbCommand::ParseParameters() {
  parameters_.Clear();
  // Text with no ':' cannot hold a parameter, so the parser is skipped and the list stays empty.
  if ((Options & NoParseParameters) || commandText_.find(':') == std::string::npos) return;
  std::vector<std::string> names;
  ado::ParseParameters(commandText_, names);
  for (const std::string& name : names) parameters_.Add(name);
}

void CDbCommand::BeforeExecute() {
  // Only plain SQL text that has parameters is prepared automatically; table-type commands never
  // are.
  if (commandType_ == ctText && (Options & AutoPrepare) && parameters_.Count() > 0) SetPrepared(true);
}

template <typename F>
auto CDbCommand::Traced(F run) -> decltype(run()) {
  try {
    BeforeExecute();
    return run();
  } catch (const std::exception& e) {
    CTrace::WriteLine(e.what());
    CTrace::WriteLine("SQL: '" + commandText_ + "'");
    throw;
  }
}

int CDbCommand::ExecuteNonQuery() {
  return Traced([this] { return DoExecute(); });
}

ado::TDataSet* CDbCommand::ExecuteDataSet() {
  return Traced([this] { return DoOpen(); });
}

ado::Variant CDbCommand::ExecuteScalar() {
  return Traced([this] { return DoExecuteScalar(); });
}

// CDbConnection

void CDbConnection::BeforeDestruction() {
  try {
    Close();
  } catch (...) {
  }
  CComponent::BeforeDestruction();
}

void CDbConnection::SetActive(bool value) {
  if (GetConnected() != value) SetConnected(value);
}

CDbCommand* CDbConnection::CreateCommand() {
  CDbCommand* command = DoCreateCommand();
  // The command is bound to this connection before it is returned, and the caller owns it, as the
  // TOwned callers show.
  command->SetConnection(this);
  return command;
}

int CDbConnection::ExecuteSql(const std::string& text) {
  TOwned<CDbCommand> command(CreateCommand());
  command->SetCommandText(text);
  return command->ExecuteNonQuery();
}

bool CDbConnection::TableExists(const std::string& name) {
  std::vector<std::string> names;
  GetTableNames(names, true);
  return IndexOfText(name, names) >= 0;
}

void CDbConnection::GetColumnSchemas(const std::string& table, CDbColumnSchemaCollection& columns) {
  TOwned<CDbCommand> command(CreateCommand());
  ado::TDataSet* dataSet = nullptr;
  // If the first form fails, the same command is retried as a table-type command; a failure of
  // that retry propagates.
  try {
    // SQLite's form of a query for the columns without rows.
    command->SetCommandText("select * from " + table + " where 0");
    dataSet = command->ExecuteDataSet();
  } catch (const std::exception&) {
    command->SetCommandType(CDbCommand::ctTable);
    command->SetCommandText(table);
    dataSet = command->ExecuteDataSet();
  }
  columns.Clear();
  // The columns come from the result's field definitions, so the query needs no rows.
  for (int i = 0; i < dataSet->FieldDefs().Count(); ++i) columns.Add().AssignFieldDef(dataSet->FieldDefs()[i]);
}

void CDbConnection::GetColumnNames(const std::string& table, std::vector<std::string>& list) {
  CDbColumnSchemaCollection columns;
  GetColumnSchemas(table, columns);
  list.clear();
  for (int i = 0; i < columns.Count(); ++i) list.push_back(columns[i].ColumnName);
}

// This version ignores the table name and leaves the collection empty.
void CDbConnection::GetIndexSchemas(const std::string&, CDbIndexSchemaCollection& indexes) { indexes.Clear(); }

void CDbConnection::GetQueryFieldNames(const std::string& statement, std::vector<std::string>& list) {
  TOwned<CDbCommand> command(CreateCommand());
  command->SetCommandText(statement);
  ado::TDataSet* dataSet = command->ExecuteDataSet();
  list.clear();
  for (int i = 0; i < dataSet->FieldDefs().Count(); ++i) list.push_back(dataSet->FieldDefs()[i].Name);
}

// CDbConnectionInfo

void CDbConnectionInfo::Assign(const TPersistent* source) {
  // Copies the four connection fields only from another CDbConnectionInfo; any other source goes
  // to the base Assign.
  if (auto info = dynamic_cast<const CDbConnectionInfo*>(source)) {
    ServerName = info->ServerName;
    DatabaseName = info->DatabaseName;
    UserName = info->UserName;
    Password = info->Password;
    return;
  }
  CPersistent::Assign(source);
}

// CDbEngine

CDbConnection* CDbEngine::CreateConnectionFromText(const std::string& text) {
  CDbConnection* connection = DoCreateConnection();
  // The connection string is set only when it differs from the one the new connection already has.
  if (connection->GetConnectionString() != text) connection->SetConnectionString(text);
  return connection;
}

CDbConnection* CDbEngine::CreateConnectionFor(CDbConnectionInfo* info) {
  std::string text;
  BuildConnectionString(info, text);
  return CreateConnectionFromText(text);
}

// CSqlBase

std::string CSqlBase::QuoteString(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    quoted += c;
    // Each quote is doubled: O'Neil becomes 'O''Neil'.
    if (c == '\'') quoted += c;
  }
  return quoted + "'";
}

// CDbGateway

CDbGateway::CDbGateway(TComponent* owner) : CComponent(owner), connectionInfo_(New<CDbConnectionInfo>()) {}

void CDbGateway::BeforeDestruction() {
  if (connection_) {
    // The field is cleared and the count reset before freeing, so the connection is freed however
    // many uses are still out.
    CDbConnection* connection = connection_;
    connection_ = nullptr;
    useCount_ = 0;
    Free(connection);
  }
  CComponent::BeforeDestruction();
}

CDbConnection* CDbGateway::AcquireConnection(bool open) {
  // With no Engine there is no connection and the use count is not raised.
  if (!Engine) return nullptr;
  if (!connection_) {
    connection_ = Engine->CreateConnectionFor(connectionInfo_.get());
    connection_->SetLoginPrompt(false);
  }
  if (open && !connection_->GetConnected()) connection_->Open();
  // Every call adds a use, even when the connection already exists; two holders give a count of 2,
  // and only the second release frees it.
  ++useCount_;
  return connection_;
}

bool CDbGateway::ReleaseConnection(CDbConnection*& connection) {
  // A pointer that is not this gateway's current connection, or a count already at zero, is
  // refused and left untouched.
  if (connection == nullptr || connection != connection_ || useCount_ <= 0) return false;
  if (--useCount_ == 0) {
    Free(connection_);
    connection_ = nullptr;
  }
  connection = nullptr;
  return true;
}

// Framework routines

int IndexOfText(const std::string& text, const std::vector<std::string>& list, int lastIndex) {
  // A negative lastIndex searches the whole list, and a larger one is clamped: with 3 items and
  // lastIndex 10, last is 2; an empty list gives -1.
  int last = lastIndex < 0 ? static_cast<int>(list.size()) - 1 : std::min(lastIndex, static_cast<int>(list.size()) - 1);
  for (int i = 0; i <= last; ++i)
    if (SameText(list[i], text)) return i;
  return -1;
}

std::string Enclose(const std::string& text, char left, char right, bool onlyWhenMissing) {
  if (onlyWhenMissing) {
    // With onlyWhenMissing, empty text stays empty and "[a]" stays "[a]", while "a" becomes "[a]";
    // a single "[" does not count as enclosed.
    if (text.empty()) return text;
    if (text.size() > 1 && text.front() == left && text.back() == right) return text;
  }
  return left + text + right;
}

std::string Unquote(const std::string& text, char left, char right) {
  // Both ends must match and the length must exceed one, so "''" unquotes to "" while a lone "'"
  // is returned as is.
  if (text.size() > 1 && text.front() == left && text.back() == right) return text.substr(1, text.size() - 2);
  return text;
}

int CompareVersionText(const std::string& a, const std::string& b) {
  TOwned<CVersion> va(New<CVersion>()), vb(New<CVersion>());
  va->SetText(a);
  vb->SetText(b);
  return va->CompareTo(vb.get());
}

void CheckFileExists(const std::string& name) {
  std::error_code error;
  // The error_code overload keeps a missing path or a permission error from throwing a filesystem
  // error; anything that is not a regular file raises CFileNotFoundException.
  if (!std::filesystem::is_regular_file(name, error)) throw CFileNotFoundException("File '" + name + "' not found.");
}

void CopyFile(const std::string& source, const std::string& target, bool overwrite) {
  const std::string message = "Cannot copy file '" + source + "'\rto '" + target + "'";
  std::error_code error;
  if (overwrite) {
    std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing, error);
    if (error) throw CIOException(message);
    return;
  }
  std::filesystem::path path(target);
  // The copy goes first to a hidden file in the target's directory, named with the process id so
  // that concurrent processes do not share it.
  std::string temporary =
      (path.parent_path() / ("." + path.filename().string() + "." + std::to_string(getpid()) + ".tmp")).string();
  std::filesystem::remove(temporary, error);
  if (!std::filesystem::copy_file(source, temporary, error) || error) throw CIOException(message);
  // link fails when the target already exists, so an existing file is never replaced, and a new
  // target only ever appears as a complete copy.
  const bool linked = ::link(temporary.c_str(), target.c_str()) == 0;
  // The temporary name is removed whether or not the link succeeded; on success the target keeps
  // the data.
  std::filesystem::remove(temporary, error);
  if (!linked) throw CIOException(message);
}

}  // namespace fw7
