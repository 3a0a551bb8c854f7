// One prepared SQLite statement, with values bound and read as variants.
#pragma once
#include <sqlite3.h>

#include <string>
#include <vector>

#include "platform/database/data_set.h"
#include "platform/database/variant.h"

namespace ado::detail {

// Raises EDatabaseError with SQLite's message for the connection.
[[noreturn]] void Fail(sqlite3* db);
void Check(sqlite3* db, int result);
// Runs statements without parameters or rows.
void ExecuteAll(sqlite3* db, const std::string& sql);

class Statement {
 public:
  Statement(sqlite3* db, const std::string& sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  void Bind(int index, const Variant& value, TFieldType type = TFieldType::ftUnknown);
  // True while a row is there.
  bool Step();
  int ColumnCount() const { return sqlite3_column_count(stmt_); }
  Variant Column(int index, TFieldType type) const;
  // The column's definition from its declared type and its table's metadata.
  TFieldDef ColumnDef(int index) const;
  int Changes() const { return sqlite3_changes(db_); }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// Field type of a result column without a declared type, from its first value.
TFieldType FieldTypeOfValue(const Variant& value);

// The definitions of the result columns from firstColumn on.
std::vector<TFieldDef> ColumnDefs(const Statement& statement, int firstColumn);

// Reads the statement's current row; the first row also gives its type to a
// column that has no declared one (an expression).
template <typename Row>
void ReadRow(const Statement& statement, std::vector<TFieldDef>& defs, Row& row, int firstColumn, bool first) {
  if (firstColumn > 0) row.RowId = statement.Column(0, TFieldType::ftLargeint).AsInteger();
  row.Values.clear();
  for (int i = firstColumn; i < statement.ColumnCount(); ++i) {
    TFieldDef& def = defs[i - firstColumn];
    row.Values.push_back(statement.Column(i, def.DataType));
    if (first && def.DataType == TFieldType::ftUnknown && def.DeclaredType.empty())
      def.DataType = FieldTypeOfValue(row.Values.back());
  }
}

// Reads every row of a statement into a data set's shape.
template <typename Row>
void ReadRows(Statement& statement, TFieldDefs& defs, std::vector<Row>& rows, int firstColumn) {
  defs.Clear();
  std::vector<TFieldDef> found = ColumnDefs(statement, firstColumn);
  for (bool first = true; statement.Step(); first = false) {
    Row row;
    ReadRow(statement, found, row, firstColumn, first);
    rows.push_back(std::move(row));
  }
  for (TFieldDef& def : found) defs.Add(std::move(def));
}

}  // namespace ado::detail
