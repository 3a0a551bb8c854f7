#include "platform/database/table.h"

#include "platform/database/connection.h"
#include "platform/database/errors.h"
#include "statement.h"

namespace ado {
namespace {

TIndexDefs ReadIndexDefs(sqlite3* db, const std::string& table) {
  TIndexDefs defs;
  detail::Statement list(db, "SELECT name, \"unique\", origin FROM pragma_index_list(?1) ORDER BY seq DESC");
  list.Bind(1, Variant(table));
  while (list.Step()) {
    TIndexDef def;
    def.Name = list.Column(0, TFieldType::ftString).AsString();
    if (list.Column(1, TFieldType::ftInteger).AsInteger()) def.Options |= ixUnique;
    if (list.Column(2, TFieldType::ftString).AsString() == "pk") def.Options |= ixPrimary;
    detail::Statement columns(db, "SELECT name FROM pragma_index_info(?1) ORDER BY seqno");
    columns.Bind(1, Variant(def.Name));
    while (columns.Step()) {
      if (!def.Fields.empty()) def.Fields += ';';
      def.Fields += columns.Column(0, TFieldType::ftString).AsString();
    }
    defs.push_back(std::move(def));
  }
  return defs;
}

}  // namespace

void TADOTable::SetConnection(TADOConnection* connection) {
  CheckInactive();
  connection_ = connection;
}

void TADOTable::SetTableName(const std::string& name) {
  CheckInactive();
  tableName_ = name;
}

void TADOTable::DoOpen(TFieldDefs& defs, std::vector<Row>& rows) {
  if (!connection_) throw EDatabaseError("Missing Connection or ConnectionString");
  sqlite3* db = connection_->Handle();
  detail::Statement statement(db, "SELECT rowid, * FROM " + QuoteIdentifier(tableName_));
  detail::ReadRows(statement, defs, rows, 1);
  indexDefs_ = ReadIndexDefs(db, tableName_);
  // An INTEGER PRIMARY KEY is the row id itself and has no index of its own.
  std::string keyFields;
  for (int i = 0; i < defs.Count(); ++i)
    if (defs[i].PrimaryKey) keyFields += (keyFields.empty() ? "" : ";") + defs[i].Name;
  bool hasPrimary = false;
  for (const TIndexDef& def : indexDefs_) hasPrimary = hasPrimary || (def.Options & ixPrimary);
  if (!keyFields.empty() && !hasPrimary)
    indexDefs_.insert(indexDefs_.begin(), TIndexDef{"PrimaryKey", keyFields, ixPrimary | ixUnique});
}

void TADOTable::DoPost(Row& row, const std::vector<bool>& assigned, bool isNew) {
  sqlite3* db = connection_->Handle();
  const TFieldDefs& defs = FieldDefs();
  std::string names, values;
  std::vector<int> columns;
  for (int i = 0; i < defs.Count(); ++i) {
    if (!assigned[i]) continue;
    columns.push_back(i);
    std::string slot = "?" + std::to_string(columns.size());
    if (isNew) {
      names += (names.empty() ? "" : ", ") + QuoteIdentifier(defs[i].Name);
      values += (values.empty() ? "" : ", ") + slot;
    } else {
      names += (names.empty() ? "" : ", ") + QuoteIdentifier(defs[i].Name) + " = " + slot;
    }
  }
  std::string sql;
  if (isNew)
    sql = columns.empty() ? "INSERT INTO " + QuoteIdentifier(tableName_) + " DEFAULT VALUES"
                          : "INSERT INTO " + QuoteIdentifier(tableName_) + " (" + names + ") VALUES (" + values + ")";
  else if (!columns.empty())
    sql = "UPDATE " + QuoteIdentifier(tableName_) + " SET " + names + " WHERE rowid = ?" +
          std::to_string(columns.size() + 1);
  else
    return;
  detail::Statement statement(db, sql);
  for (std::size_t i = 0; i < columns.size(); ++i)
    statement.Bind(static_cast<int>(i) + 1, row.Values[columns[i]], defs[columns[i]].DataType);
  if (!isNew) statement.Bind(static_cast<int>(columns.size()) + 1, Variant(row.RowId));
  statement.Step();
  if (isNew) {
    row.RowId = sqlite3_last_insert_rowid(db);
    // Read the row back, so defaults and keys show as stored.
    detail::Statement stored(db, "SELECT * FROM " + QuoteIdentifier(tableName_) + " WHERE rowid = ?1");
    stored.Bind(1, Variant(row.RowId));
    if (stored.Step())
      for (int i = 0; i < defs.Count() && i < stored.ColumnCount(); ++i) row.Values[i] = stored.Column(i, defs[i].DataType);
  }
}

}  // namespace ado
