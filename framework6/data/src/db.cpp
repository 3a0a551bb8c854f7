/*
 * Shared database plumbing: name checks and index SQL text, field-type names, database and field
 * descriptors, a base engine with default table, column and index operations, a lazily created
 * per-connection engine, and SQL statements that run through that engine. A statement gets its
 * data set from its connection's engine and passes its text, mode, parameters and context to that
 * engine on each run. Column changes in the base engine rebuild the column through a temporary
 * memo column inside one transaction, moving the column's non-primary indexes with it.
 */
#include "framework6/data/db.h"

#include <cctype>

#include "delphi/conversions.h"
#include "delphi/date_time.h"
#include "delphi/format.h"
#include "delphi/text_utils.h"
#include "framework6/data/entities.h"
#include "platform/database/parameters.h"
#include "platform/database/table.h"

namespace fw6 {
namespace {

constexpr const char* kDbUnit = "KuDB.pas";

// Indexed by TFieldType's integer value, so the order must follow the enum's declaration; for
// example ftString converts to 1 and reads "String".
constexpr const char* kFieldTypeNames[] = {
    "Unknown", "String", "SmallInt", "Integer", "Word", "Boolean", "Float", "Currency", "BCD", "Date",
    "Time", "DateTime", "Bytes", "VarBytes", "AutoInc", "Blob", "Memo", "Graphic", "FmtMemo", "ParadoxOle",
    "DBaseOle", "TypedBinary", "Cursor", "FixedChar", "WideString", "Largeint", "ADT", "Array", "Reference",
    "DataSet", "OraBlob", "OraClob", "Variant", "Interface", "IDispatch", "Guid", "TimeStamp", "FMTBcd"};
constexpr int kFieldTypeNameCount = int(sizeof kFieldTypeNames / sizeof *kFieldTypeNames);

bool IsDateType(TFieldType type) {
  return type == TFieldType::ftDate || type == TFieldType::ftTime || type == TFieldType::ftDateTime;
}

}  // namespace

std::string FieldTypeName(TFieldType type) {
  const int index = int(type);
  // Values outside the table give an empty string rather than reading past the array.
  return index >= 0 && index < kFieldTypeNameCount ? kFieldTypeNames[index] : std::string();
}

// Matching ignores case, so "integer" gives ftInteger; a name that is not in the table falls back
// to ftUnknown, which is also entry 0.
TFieldType FieldTypeFromName(const std::string& name) {
  for (int i = 0; i < kFieldTypeNameCount; ++i)
    if (delphi::SameText(kFieldTypeNames[i], name)) return TFieldType(i);
  return TFieldType::ftUnknown;
}

bool IsStringFieldType(TFieldType type) {
  switch (type) {
    case TFieldType::ftString: case TFieldType::ftMemo: case TFieldType::ftFmtMemo: case TFieldType::ftFixedChar:
    case TFieldType::ftWideString:
      return true;
    default:
      return false;
  }
}

// Allows exactly one part, so "dbo.Orders" is rejected here but accepted by
// CheckPlainQualifiedName.
void CheckPlainName(const std::string& name) {
  if (name.find('.') != std::string::npos) throw CDBException(delphi::Format("Invalid name '%s'", name));
  CheckPlainQualifiedName(name);
}

// Every dot-separated part must be non-empty and hold only letters, digits or '_': "dbo.Orders"
// passes, while "", "a..b", "a." and "a b" throw.
void CheckPlainQualifiedName(const std::string& name) {
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = name.find('.', start);
    const std::string part = name.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    bool plain = !part.empty();
    // The cast to unsigned char keeps std::isalnum defined for bytes above 127.
    for (unsigned char c : part) plain = plain && (std::isalnum(c) || c == '_');
    if (!plain) throw CDBException(delphi::Format("Invalid name '%s'", name));
    if (dot == std::string::npos) return;
    start = dot + 1;
  }
}

namespace {

// Splits on ';' and keeps empty parts: "A;B" gives {"A","B"}, "" gives {""} and "A;" gives
// {"A",""}.
std::vector<std::string> SplitFields(const std::string& fields) {
  std::vector<std::string> names;
  for (std::size_t start = 0, end = 0; end != std::string::npos; start = end + 1) {
    end = fields.find(';', start);
    names.push_back(fields.substr(start, end == std::string::npos ? std::string::npos : end - start));
  }
  return names;
}

}  // namespace

// Turns "A;B" into "A,B", or into "A DESC,B DESC" when descending; an empty part fails
// CheckPlainName and throws.
std::string IndexFieldList(const std::string& fields, bool descending) {
  std::string list;
  for (const std::string& name : SplitFields(fields)) {
    CheckPlainName(name);
    list += (list.empty() ? "" : ",") + name + (descending ? " DESC" : "");
  }
  return list;
}

// The index name and table go into the SQL unquoted, so both pass the plain-name checks first. A
// unique index "IX" on "T" over "A;B" gives "create unique  index IX on T (A,B )".
std::string CreateIndexSql(const std::string& table, const ado::TIndexDef& index) {
  CheckPlainName(index.Name);
  CheckPlainQualifiedName(table);
  return std::string("create") + ((index.Options & ado::ixUnique) ? " unique " : "") + " index " + index.Name + " on " +
         table + " (" + IndexFieldList(index.Fields, index.Options & ado::ixDescending) + " )";
}

// CDatabaseDescriptor

CDatabaseDescriptor::CDatabaseDescriptor() : version_(New<CLongVersion>()) {}
// The descriptor owns version_ and frees it here.
CDatabaseDescriptor::~CDatabaseDescriptor() { Free(version_); }

// The version object is left as it is.
void CDatabaseDescriptor::Clear() {
  ServerName.clear();
  DatabaseName.clear();
  AliasName.clear();
  Path.clear();
  Description.clear();
  DatabaseType = dbtDefault;
}

// A source of any other type is ignored without error; the version is copied into this
// descriptor's own object, not shared.
void CDatabaseDescriptor::AssignFrom(const CPersistent* source) {
  auto* other = dynamic_cast<const CDatabaseDescriptor*>(source);
  if (!other) return;
  ServerName = other->ServerName;
  DatabaseName = other->DatabaseName;
  AliasName = other->AliasName;
  Path = other->Path;
  DatabaseType = other->DatabaseType;
  Description = other->Description;
  version_->Assign(other->version_);
}

// CDBFieldDef

CDBFieldDef::CDBFieldDef() : macros_(New<CStringList>()) {}
CDBFieldDef::~CDBFieldDef() { Free(macros_); }

// The macro list is emptied on every call and refilled only for date, time and date-time fields.
void CDBFieldDef::Set(const std::string& name, const std::string& label, TFieldType type, int size) {
  FieldName = name;
  DisplayLabel = label;
  DataType = type;
  DataSize = size;
  macros_->Clear();
  if (IsDateType(type)) CDateTime::GetMacros(*macros_);
}

// The label is set to the raw field name; callers that want another label set DisplayLabel
// afterwards.
void CDBFieldDef::AssignFieldDef(const ado::TFieldDef& def) { Set(def.Name, def.Name, def.DataType, def.Size); }

void CDBFieldDef::AssignField(const ado::TField& field) {
  Set(field.FieldName(), field.FieldName(), field.DataType(), field.Size());
}

void CDBFieldDef::AssignFrom(const CPersistent* source) {
  if (auto* other = dynamic_cast<const CDBFieldDef*>(source)) {
    FieldName = other->FieldName;
    DisplayLabel = other->DisplayLabel;
    DataType = other->DataType;
    DataSize = other->DataSize;
    macros_->Assign(other->macros_);
  }
}

// CAbstractDBEngine

std::string CAbstractDBEngine::QuoteString(const std::string& text) {
  // Doubles each single quote and wraps the result: O'Brien becomes 'O''Brien'.
  return "'" + delphi::StringReplaceAll(text, "'", "''") + "'";
}

// Formats the current time as text and hands it to the engine's DateLiteral to get SQL syntax.
std::string CAbstractDBEngine::NowLiteral() { return DateLiteral(delphi::DateTimeToStr(delphi::Now())); }

// Compares names without regard to case, one by one through the list from GetTableNames.
bool CAbstractDBEngine::TableExists(const std::string& connectionName, const std::string& table) {
  TOwned<CStringList> names(New<CStringList>());
  GetTableNames(connectionName, true, *names);
  for (int i = 0; i < names->Count(); ++i)
    if (delphi::SameText(names->Get(i), table)) return true;
  return false;
}

void CAbstractDBEngine::OpenDataSet(ado::TDataSet& dataSet, const CDBOpenDataSetContext*) { dataSet.Open(); }

// Opens the whole table with a server-side context only to read its field definitions; one new
// CDBFieldDef is added to list per field.
void CAbstractDBEngine::GetFieldDefs(const std::string& connectionName, const std::string& table, CObjectList& list) {
  CDBOpenDataSetContext context;
  context.ServerSide = true;
  std::unique_ptr<ado::TDataSet> data = OpenTable(connectionName, table, &context);
  const ado::TFieldDefs& defs = data->FieldDefs();
  for (int i = 0; i < defs.Count(); ++i) {
    CDBFieldDef* def = New<CDBFieldDef>();
    def->AssignFieldDef(defs[i]);
    list.AddObject(def);
  }
}

// Every statement gets a fresh data set and runs with mode 0, no parameters and no context.
void CAbstractDBEngine::RunSql(const std::string& connectionName, const std::string& sql) {
  std::unique_ptr<ado::TDataSet> data = CreateDataSet(connectionName);
  ExecuteSql(*data, sql, 0, nullptr, nullptr);
}

int CAbstractDBEngine::RecordCount(ado::TDataSet& dataSet, bool) { return dataSet.RecordCount(); }

void CAbstractDBEngine::SetParamValue(CParameters& parameters, const std::string& name, const Variant& value) {
  parameters.SetValue(parameters.IndexOf(name), value);
}

// Blank or whitespace-only text sets the parameter to null; " 42 " sets it to the 64-bit integer
// 42.
void CAbstractDBEngine::SetParamInteger(CParameters& parameters, const std::string& name, const std::string& text) {
  const std::string trimmed = delphi::Trim(text);
  SetParamValue(parameters, name, trimmed.empty() ? Variant() : Variant(std::int64_t(delphi::StrToInt(trimmed))));
}

// Copies one column into another as text, row by row; a row that fails
// cancels its edit and the error goes on.
void CAbstractDBEngine::CopyColumn(const std::string& connectionName, const std::string& table,
                                   const std::string& from, const std::string& to, const std::string& source) {
  // The source value is written as text or null, so the target column must accept strings.
  std::unique_ptr<ado::TDataSet> data = OpenTable(connectionName, table);
  for (data->First(); !data->Eof(); data->Next()) {
    data->Edit();
    try {
      ado::TField& field = data->FieldByName(from);
      data->FieldByName(to).SetValue(field.IsNull() ? Variant() : Variant(field.AsString()));
      data->Post();
    } catch (...) {
      data->Cancel();
      throw;
    }
  }
  // source appears only in this message, so callers pass the column name the user knows.
  if (!data->Eof()) throw CDBException(delphi::Format("Could not alter column '%s'", source));
}

void CAbstractDBEngine::DropIndex(const std::string& connectionName, const std::string& table,
                                  const std::string& index) {
  CheckPlainName(index);
  RunSql(connectionName, "drop index " + index + " on " + QuoteName(table));
}

void CAbstractDBEngine::CreateIndex(const std::string& connectionName, const std::string& table,
                                    const ado::TIndexDef& index) {
  RunSql(connectionName, CreateIndexSql(table, index));
}

void CAbstractDBEngine::AlterColumn(const std::string& connectionName, const std::string& table, int size,
                                    TFieldType type, const std::string& newName, const std::string& oldName) {
  // Name of the temporary column that holds the values while the real column is rebuilt.
  std::string temp;
  // A column with an index cannot be dropped: its indexes go first and come
  // back on the new column.
  ado::TIndexDefs indexes;
  {
    // The braces close this data set before any schema change runs on the table.
    std::unique_ptr<ado::TDataSet> data = OpenTable(connectionName, table);
    int n = 1;
    // Tries Temp1, Temp2 and so on until the name is not already a field of the table.
    do temp = "Temp" + std::to_string(n++);
    while (data->FieldDefs().IndexOf(temp) >= 0);
    // Index definitions can only be read from a whole-table data set; for any other kind no
    // indexes are moved.
    if (auto* whole = dynamic_cast<ado::TADOTable*>(data.get()))
      for (ado::TIndexDef index : whole->IndexDefs()) {
        // Primary keys are neither dropped nor recreated here.
        if (index.Options & ado::ixPrimary) continue;
        // Each index that uses the old column gets its field list rewritten to the new name, for
        // example "A;Old" becomes "A;New".
        std::vector<std::string> fields = SplitFields(index.Fields);
        bool covers = false;
        for (std::string& field : fields)
          if (delphi::SameText(field, oldName)) {
            field = newName;
            covers = true;
          }
        if (!covers) continue;
        index.Fields.clear();
        for (const std::string& field : fields) index.Fields += (index.Fields.empty() ? "" : ";") + field;
        indexes.push_back(index);
      }
  }
  // One transaction: a copy that fails leaves the table as it was.
  BeginWork(connectionName);
  try {
    // The temporary column is a 240-wide memo so any old value fits once copied as text.
    AddColumn(connectionName, table, 240, TFieldType::ftMemo, temp);
    CopyColumn(connectionName, table, oldName, temp, oldName);
    // Indexes are dropped only after the values are safe in the temporary column.
    for (const ado::TIndexDef& index : indexes) DropIndex(connectionName, table, index.Name);
    // The old column goes before the new one is added, so newName may equal oldName.
    DropColumn(connectionName, table, oldName);
    AddColumn(connectionName, table, size, type, newName);
    // oldName is passed as the error label in both copies so a failure names the column being
    // altered.
    CopyColumn(connectionName, table, temp, newName, oldName);
    for (const ado::TIndexDef& index : indexes) CreateIndex(connectionName, table, index);
    DropColumn(connectionName, table, temp);
  } catch (...) {
    RollbackWork(connectionName);
    throw;
  }
  CommitWork(connectionName);
}

// CAbstractDBConnection

CAbstractDBConnection::CAbstractDBConnection(TComponent* owner)
    : CComponent(owner), descriptor_(New<CDatabaseDescriptor>()) {}

// Closes the connection while the object is still whole, before the base class tears it down.
void CAbstractDBConnection::BeforeDestruction() {
  Close();
  CComponent::BeforeDestruction();
}

// The engine is created on first use and cached until a removal notification clears it.
CAbstractDBEngine* CAbstractDBConnection::Engine() {
  if (!engine_) engine_ = CreateEngine();
  return engine_;
}

void CAbstractDBConnection::Notification(TComponent* component, delphi::TOperation operation) {
  CComponent::Notification(component, operation);
  // Dropping the pointer when the engine component is removed keeps Engine() from handing out a
  // freed object; the next call creates a new one.
  if (operation == delphi::TOperation::opRemove && component == engine_) engine_ = nullptr;
}

void CAbstractDBConnection::SetActive(bool active) {
  // Does nothing when the connection is already in the wanted state.
  if (GetConnected() == active) return;
  active ? Open() : Close();
}

// A temporary statement owned for this call only; it parses the text, runs once and is freed on
// return.
void CAbstractDBConnection::ExecuteSql(const std::string& text) {
  TOwned<CSQLStatement> statement(New<CSQLStatement>(nullptr));
  statement->SetConnection(this);
  statement->SetText(text);
  statement->Run();
}

// CSQLStatement

CSQLStatement::CSQLStatement(TComponent* owner) : CComponent(owner), parameters_(New<CParameters>()) {}

CSQLStatement::~CSQLStatement() = default;

void CSQLStatement::CheckConnection() const {
  // Execute and Run stop here when no connection is set, reporting against this unit.
  if (!connection_) delphi::AssertionFailed("Connection is not set", kDbUnit);
}

// Any old data set is closed and thrown away and the prepared flag reset without asking the old
// engine to unprepare. A null connection leaves the statement with no data set.
void CSQLStatement::SetConnection(CAbstractDBConnection* connection) {
  if (dataSet_) dataSet_->Close();
  dataSet_.reset();
  prepared_ = false;
  connection_ = connection;
  // The connection's DatabaseName serves as the engine's connection name.
  if (connection_) dataSet_ = connection_->Engine()->CreateDataSet(connection_->Descriptor()->DatabaseName);
}

void CSQLStatement::SetText(const std::string& text) {
  // The same text keeps the current preparation and parameter values.
  if (text == text_) return;
  SetPrepared(false);
  text_ = text;
  Parse();
}

// Parameters are always cleared; they are rebuilt only when ParseParameters is set and the text
// holds a ':'. Each found name is added with a null value and type ftUnknown.
void CSQLStatement::Parse() {
  parameters_->Clear();
  if (!ParseParameters || text_.find(':') == std::string::npos) return;
  std::vector<std::string> names;
  ado::ParseParameters(text_, names);
  for (const std::string& name : names) parameters_->Add(name, Variant(), int(TFieldType::ftUnknown));
}

// The engine is called only when both a connection and a data set exist, but the flag changes
// either way.
void CSQLStatement::SetPrepared(bool value) {
  if (value == prepared_) return;
  if (connection_ && dataSet_) {
    if (value)
      connection_->Engine()->Prepare(*dataSet_, text_);
    else
      connection_->Engine()->Unprepare(*dataSet_);
  }
  prepared_ = value;
}

void CSQLStatement::Execute() {
  CheckConnection();
  connection_->Engine()->ExecuteSql(*dataSet_, text_, Mode, parameters_.get(), &Context);
}

void CSQLStatement::Run() {
  CheckConnection();
  // With AutoPrepare, text with parameters is prepared and text without them is unprepared before
  // each run.
  if (AutoPrepare) SetPrepared(parameters_->Count() > 0);
  Execute();
}

}  // namespace fw6
