/*
 * SQL Server engine: bracket name quoting, a fixed type-to-SQL mapping, and table, column and
 * database operations built as SQL text and run through RunSql. CreateTableStatements is shared
 * table-building logic that takes the column types, key rules and key clause from a form. Renames
 * and memo or auto-increment changes fall back to the inherited column rebuild, while same-name
 * changes use an in-place alter.
 */
#include "framework6/data/sql_server_engine.h"

#include "delphi/format.h"
#include "delphi/text_utils.h"
#include "framework6/data/access_engine.h"

namespace fw6 {
namespace {

void CheckNoBracket(const std::string& name) {
  if (name.find(']') != std::string::npos) throw CDBException(delphi::Format("Invalid name '%s'", name));
}

}  // namespace

// Returns the create table text first, then one create index statement for each index after the
// first; three index definitions give three statements.
std::vector<std::string> CreateTableStatements(CAbstractDBEngine& engine, const std::string& table,
                                               const ado::TIndexDefs& indexDefs, const ado::TFieldDefs& fieldDefs,
                                               const TCreateTableForm& form) {
  // The first index is the key when it is unnamed or marked primary.
  const bool keyClause = !indexDefs.empty() && (indexDefs[0].Name.empty() || (indexDefs[0].Options & ado::ixPrimary));
  std::string text = "create table " + engine.QuoteName(table) + " (";
  bool autoIncIsTheKey = false;
  for (int i = 0; i < fieldDefs.Count(); ++i) {
    const ado::TFieldDef& def = fieldDefs[i];
    const bool autoInc = def.DataType == TFieldType::ftAutoInc;
    if (autoInc && form.AutoIncIsKey) {
      // The auto-increment column's name must equal the key's whole field list, ignoring case;
      // "ID" matches "id" but not "ID;Code".
      if (!keyClause || !delphi::SameText(indexDefs[0].Fields, def.Name))
        throw CDBException(delphi::Format("The auto-increment field '%s' must be the table's primary key", def.Name));
      autoIncIsTheKey = true;
    }
    const bool notNull = def.Required || (autoInc && form.NotNullForAutoInc);
    text += (i > 0 ? ", " : "") + engine.QuoteName(def.Name) + " " + form.ColumnType(def.DataType, def.Size) +
            (notNull ? " not null " : " null ");
  }
  // A separate key clause is added only when the auto-increment column has not taken the key role.
  if (keyClause && !autoIncIsTheKey) text += form.PrimaryKeyClause + IndexFieldList(indexDefs[0].Fields) + ")";
  text += " )";
  std::vector<std::string> statements{text};
  for (std::size_t i = 1; i < indexDefs.size(); ++i) statements.push_back(CreateIndexSql(table, indexDefs[i]));
  return statements;
}

// Any ']' is rejected; "Orders" gives "[Orders]", and "dbo.Orders" gives "dbo.[Orders]" with the
// owner checked as a plain name. Only the first dot splits, so "a.b.c" gives "a.[b.c]".
std::string CSQLServerEngine::QuoteName(const std::string& name) {
  CheckNoBracket(name);
  const std::size_t dot = name.find('.');
  if (dot == std::string::npos) return "[" + name + "]";
  // The owner stands unquoted.
  CheckPlainQualifiedName(name.substr(0, dot));
  return name.substr(0, dot + 1) + "[" + name.substr(dot + 1) + "]";
}

std::string CSQLServerEngine::QuoteString(const std::string& text) { return QuoteStringWithCodes(text, "char", "+"); }

// Types outside this list, wide strings and BCD among them, throw; string sizes go into CHAR(n).
std::string CSQLServerEngine::FieldTypeSql(TFieldType type, int size) {
  switch (type) {
    case TFieldType::ftString: return "CHAR(" + std::to_string(size) + ")";
    case TFieldType::ftSmallint: return "SMALLINT ";
    case TFieldType::ftInteger: return "INT ";
    case TFieldType::ftBoolean: return "BIT";
    case TFieldType::ftFloat: return "FLOAT ";
    case TFieldType::ftCurrency: return "MONEY";
    case TFieldType::ftDate: case TFieldType::ftTime: case TFieldType::ftDateTime: return "DATETIME";
    case TFieldType::ftAutoInc: return "INT IDENTITY";
    case TFieldType::ftMemo: return "TEXT";
    default: throw CDBException("Unsupported data type");
  }
}

void CSQLServerEngine::CreateTable(const std::string& connectionName, const std::string& table,
                                   const ado::TIndexDefs& indexDefs, const ado::TFieldDefs& fieldDefs) {
  TCreateTableForm form{[this](TFieldType type, int size) { return FieldTypeSql(type, size); }, true,
                        " primary key ("};
  // Each statement runs alone, so an index failure leaves the table already created.
  for (const std::string& sql : CreateTableStatements(*this, table, indexDefs, fieldDefs, form))
    RunSql(connectionName, sql);
}

void CSQLServerEngine::AddColumn(const std::string& connectionName, const std::string& table, int size,
                                 TFieldType type, const std::string& column) {
  RunSql(connectionName, delphi::Format("alter table %s add %s %s", QuoteName(table), QuoteName(column),
                                     FieldTypeSql(type, size)));
  // Each column change is followed by TableChanged for that table.
  TableChanged(connectionName, table);
}

void CSQLServerEngine::DropColumn(const std::string& connectionName, const std::string& table,
                                  const std::string& column) {
  RunSql(connectionName, delphi::Format("alter table %s drop column %s", QuoteName(table), QuoteName(column)));
  TableChanged(connectionName, table);
}

void CSQLServerEngine::AlterColumn(const std::string& connectionName, const std::string& table, int size,
                                   TFieldType type, const std::string& newName, const std::string& oldName) {
  // Same name and a type other than auto-increment or memo: altered in place, with the name
  // unquoted but checked as plain. Anything else goes through the inherited rebuild.
  if (delphi::SameText(newName, oldName) && type != TFieldType::ftAutoInc && type != TFieldType::ftMemo) {
    CheckPlainName(newName);
    RunSql(connectionName,
        delphi::Format("alter table %s alter column %s %s", QuoteName(table), newName, FieldTypeSql(type, size)));
    return;
  }
  CSQLBasedDBEngine::AlterColumn(connectionName, table, size, type, newName, oldName);
}

void CSQLServerEngine::GetFieldDefs(const std::string& connectionName, const std::string& table, CObjectList& list) {
  std::unique_ptr<ado::TDataSet> data = CreateDataSet(connectionName);
  CDBOpenDataSetContext context;
  context.ServerSide = true;
  // Reads at most one row server-side; an empty table or no field definitions falls back to the
  // inherited way of opening the table.
  ExecuteSql(*data, delphi::Format("select top 1 * from %s ", QuoteName(table)), 2, nullptr, &context);
  if (data->IsEmpty() || data->FieldDefs().Count() == 0)
    return CSQLBasedDBEngine::GetFieldDefs(connectionName, table, list);
  for (int i = 0; i < data->FieldDefs().Count(); ++i) {
    CDBFieldDef* def = New<CDBFieldDef>();
    def->AssignFieldDef(data->FieldDefs()[i]);
    list.AddObject(def);
  }
}

// A server database is made on the server, never by this engine.
void CSQLServerEngine::CreateDatabase(CDatabaseDescriptor&) {
  throw CUnsupportedOperationException(this, "CreateDatabase");
}

}  // namespace fw6
