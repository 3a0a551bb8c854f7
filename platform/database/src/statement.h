// One prepared SQLite statement, with values bound and read as variants.
#pragma once
#include <sqlite3.h>

#include <string>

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

// Reads every row of a statement into a data set's shape.
template <typename Row>
void ReadRows(Statement& statement, TFieldDefs& defs, std::vector<Row>& rows, int firstColumn) {
  int count = statement.ColumnCount();
  defs.Clear();
  std::vector<TFieldDef> found;
  for (int i = firstColumn; i < count; ++i) found.push_back(statement.ColumnDef(i));
  bool first = true;
  while (statement.Step()) {
    Row row;
    if (firstColumn > 0) row.RowId = statement.Column(0, TFieldType::ftLargeint).AsInteger();
    for (int i = firstColumn; i < count; ++i) {
      TFieldDef& def = found[i - firstColumn];
      row.Values.push_back(statement.Column(i, def.DataType));
      if (first && def.DataType == TFieldType::ftUnknown && def.DeclaredType.empty())
        def.DataType = FieldTypeOfValue(row.Values.back());
    }
    first = false;
    rows.push_back(std::move(row));
  }
  for (TFieldDef& def : found) defs.Add(std::move(def));
}

}  // namespace ado::detail
