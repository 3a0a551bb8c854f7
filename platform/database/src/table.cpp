/*
 * TADOTable reads a whole table with SQLite's rowid as a hidden first column and writes rows back
 * one at a time. DoOpen selects rowid and every column, lets ReadRows put column 0 into each Row's
 * RowId and the rest into Values, then loads the table's index definitions. DoPost builds an
 * INSERT or an UPDATE keyed on that rowid, using numbered parameters for only the fields marked as
 * assigned. After an insert it reads the stored row back.
 */
#include "platform/database/table.h"

#include "platform/database/connection.h"
#include "platform/database/errors.h"
#include "statement.h"

namespace ado {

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
  // The table name is quoted because it is pasted into the SQL text. A firstColumn of 1 keeps
  // rowid out of the field definitions.
  detail::Statement statement(db, "SELECT rowid, * FROM " + QuoteIdentifier(tableName_));
  detail::ReadRows(statement, defs, rows, 1);
  connection_->GetIndexDefs(tableName_, indexDefs_);
}

void TADOTable::DoPost(Row& row, const std::vector<bool>& assigned, bool isNew) {
  sqlite3* db = connection_->Handle();
  const TFieldDefs& defs = FieldDefs();
  std::string names, values;
  std::vector<int> columns;
  // Slots are numbered by position among the assigned fields. For example, if fields 0 and 2 are
  // assigned they get ?1 and ?2, and an UPDATE's rowid then takes ?3.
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
  // An insert with no assigned field still adds a row of defaults, while an update with none
  // returns without running any SQL.
  if (isNew)
    sql = columns.empty() ? "INSERT INTO " + QuoteIdentifier(tableName_) + " DEFAULT VALUES"
                          : "INSERT INTO " + QuoteIdentifier(tableName_) + " (" + names + ") VALUES (" + values + ")";
  else if (!columns.empty())
    sql = "UPDATE " + QuoteIdentifier(tableName_) + " SET " + names + " WHERE rowid = ?" +
          std::to_string(columns.size() + 1);
  else
    return;
  detail::Statement statement(db, sql);
  // Parameter i+1 gets the value of field columns[i], typed by that field's definition, so the
  // binding order matches the slot numbers.
  for (std::size_t i = 0; i < columns.size(); ++i)
    statement.Bind(static_cast<int>(i) + 1, row.Values[columns[i]], defs[columns[i]].DataType);
  if (!isNew) statement.Bind(static_cast<int>(columns.size()) + 1, Variant(row.RowId));
  statement.Step();
  if (isNew) {
    row.RowId = sqlite3_last_insert_rowid(db);
    // Read the row back, so defaults and keys show as stored.
    detail::Statement stored(db, "SELECT * FROM " + QuoteIdentifier(tableName_) + " WHERE rowid = ?1");
    stored.Bind(1, Variant(row.RowId));
    // SELECT * has no rowid column, so position i is field i. The copy stops at whichever of the
    // two counts is shorter.
    if (stored.Step())
      for (int i = 0; i < defs.Count() && i < stored.ColumnCount(); ++i) row.Values[i] = stored.Column(i, defs[i].DataType);
  }
}

}  // namespace ado
