// TDataSet and its fields: the rows of a query or table, read into memory when
// the data set opens, with a cursor, field definitions, a filter of
// "Name=value" terms joined by "and", and (for tables) appending and editing.
// A unidirectional data set (a forward-only cursor) holds only its current
// row and reads the next as the cursor moves on: its memory does not grow
// with the rows it passes, but it cannot go back, filter or count them.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/database/field_types.h"
#include "platform/database/variant.h"

namespace ado {

class TDataSet;

struct TFieldDef {
  std::string Name;
  TFieldType DataType = TFieldType::ftUnknown;
  int Size = 0;
  bool Required = false;
  // The column's declared type as the table states it ("" for expressions).
  std::string DeclaredType;
  bool PrimaryKey = false;
};

class TFieldDefs {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  const TFieldDef& operator[](int index) const { return items_.at(index); }
  // -1 when no field has that name (without regard to case).
  int IndexOf(const std::string& name) const;
  const TFieldDef* Find(const std::string& name) const;
  void Clear() { items_.clear(); }
  void Add(TFieldDef def) { items_.push_back(std::move(def)); }

 private:
  std::vector<TFieldDef> items_;
};

// A descending index orders each of its columns from the largest. Text
// columns compare without case here, so every index on them is
// case-insensitive whether or not it says so.
enum TIndexOption { ixPrimary = 1, ixUnique = 2, ixDescending = 4, ixCaseInsensitive = 8 };

struct TIndexDef {
  std::string Name;
  // The column names separated by ";".
  std::string Fields;
  int Options = 0;
};

using TIndexDefs = std::vector<TIndexDef>;

// A field of the current row.
class TField {
 public:
  TField(TDataSet& dataSet, int index) : dataSet_(dataSet), index_(index) {}
  const TFieldDef& Def() const;
  const std::string& FieldName() const { return Def().Name; }
  TFieldType DataType() const { return Def().DataType; }
  int Size() const { return Def().Size; }
  bool Required() const { return Def().Required; }
  int Index() const { return index_; }

  const Variant& Value() const;
  // Only while the data set is appending or editing.
  void SetValue(const Variant& value);
  bool IsNull() const { return Value().IsClear(); }
  std::string AsString() const { return Value().AsString(); }
  std::int64_t AsInteger() const { return Value().AsInteger(); }
  double AsFloat() const { return Value().AsFloat(); }
  bool AsBoolean() const { return Value().AsBoolean(); }

 private:
  TDataSet& dataSet_;
  int index_;
};

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

class TDataSet {
 public:
  TDataSet();
  virtual ~TDataSet();
  TDataSet(const TDataSet&) = delete;
  TDataSet& operator=(const TDataSet&) = delete;

  void Open();
  void Close();
  bool Active() const { return state_ != TDataSetState::dsInactive; }
  void SetActive(bool value) { value ? Open() : Close(); }
  TDataSetState State() const { return state_; }

  bool Eof() const;
  bool Bof() const { return bof_; }
  bool IsEmpty() const { return visible_.empty(); }
  // -1 for a unidirectional data set, which does not know.
  int RecordCount() const { return uniDirectional_ ? -1 : static_cast<int>(visible_.size()); }
  bool IsUniDirectional() const { return uniDirectional_; }
  void First();
  void Next();
  void Last();

  const TFieldDefs& FieldDefs() const { return fieldDefs_; }
  int FieldCount() const { return fieldDefs_.Count(); }
  TField& Fields(int index);
  TField* FindField(const std::string& name);
  // Raises EDatabaseError "Field 'X' not found" when missing.
  TField& FieldByName(const std::string& name);

  // "Name=value" terms joined by "and"; values are numbers or '...' texts.
  const std::string& Filter() const { return filter_; }
  void SetFilter(const std::string& filter);
  bool Filtered() const { return filtered_; }
  void SetFiltered(bool value);

  void Append();
  void Edit();
  void Post();
  void Cancel();

 protected:
  struct Row {
    std::int64_t RowId = 0;
    std::vector<Variant> Values;
  };
  // Fills the field definitions and the rows (a unidirectional data set its
  // first row only, when there is one).
  virtual void DoOpen(TFieldDefs& defs, std::vector<Row>& rows) = 0;
  // A unidirectional data set's next row; false after the last.
  virtual bool DoFetch(Row& row);
  // Lets go of what the open data set holds.
  virtual void DoClose() {}
  // Set by DoOpen.
  void SetUniDirectional(bool value) { uniDirectional_ = value; }
  // Writes an appended (isNew) or edited row; `assigned` marks the fields set.
  // Returns the row as stored (its row id set).
  virtual void DoPost(Row& row, const std::vector<bool>& assigned, bool isNew);
  void CheckInactive() const;

 private:
  friend class TField;
  void ApplyFilter();
  const Variant& CurrentValue(int index) const;
  void SetCurrentValue(int index, const Variant& value);

  TDataSetState state_ = TDataSetState::dsInactive;
  TFieldDefs fieldDefs_;
  std::vector<Row> rows_;
  std::vector<int> visible_;
  int cursor_ = 0;
  bool bof_ = true;
  std::string filter_;
  bool filtered_ = false;
  bool uniDirectional_ = false;
  std::vector<std::unique_ptr<TField>> fields_;
  Row editRow_;
  std::vector<bool> editAssigned_;
};

}  // namespace ado
