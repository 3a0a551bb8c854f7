#include "platform/database/data_set.h"

#include <strings.h>

#include <cctype>

#include "platform/database/errors.h"
#include "quoted_text.h"

namespace ado {
namespace {

struct FilterTerm {
  int field;
  Variant value;
};

bool IsNumeric(const Variant& v) { return v.VarType() == TVarType::Integer || v.VarType() == TVarType::Float; }

bool Matches(const Variant& value, const Variant& wanted) {
  if (value.IsClear()) return false;
  if (IsNumeric(value) && IsNumeric(wanted)) return value.AsFloat() == wanted.AsFloat();
  return value.AsString() == wanted.AsString();
}

std::string Trim(const std::string& text) {
  std::size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return "";
  return text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
}

[[noreturn]] void BadFilter() { throw EDatabaseError("Invalid filter expression"); }

[[noreturn]] void ForwardOnly() { throw EDatabaseError("Rowset does not support fetching backward."); }

// "Name=value" terms joined by "and"; a value is a number or a '...' text.
std::vector<FilterTerm> ParseFilter(const std::string& filter, const TFieldDefs& defs) {
  std::vector<FilterTerm> terms;
  std::size_t at = 0;
  const std::size_t n = filter.size();
  while (true) {
    std::size_t equal = filter.find('=', at);
    if (equal == std::string::npos) BadFilter();
    std::string name = Trim(filter.substr(at, equal - at));
    if (name.size() > 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
    int field = defs.IndexOf(name);
    if (field < 0) throw EDatabaseError("Field '" + name + "' not found");
    at = equal + 1;
    while (at < n && std::isspace(static_cast<unsigned char>(filter[at]))) ++at;
    Variant value;
    if (at < n && filter[at] == '\'') {
      std::string text;
      if (!detail::ReadQuoted(filter, at, text)) BadFilter();
      value = Variant(text);
    } else {
      std::size_t end = at;
      while (end < n && !std::isspace(static_cast<unsigned char>(filter[end]))) ++end;
      Variant number(filter.substr(at, end - at));
      try {
        value = Variant(number.AsFloat());
      } catch (const EDatabaseError&) {
        BadFilter();
      }
      at = end;
    }
    terms.push_back({field, value});
    std::string rest = Trim(filter.substr(at));
    if (rest.empty()) return terms;
    if (rest.size() < 4 || strncasecmp(rest.c_str(), "and", 3) != 0 ||
        !std::isspace(static_cast<unsigned char>(rest[3])))
      BadFilter();
    at = filter.size() - rest.size() + 3;
  }
}

}  // namespace

// TFieldDefs

int TFieldDefs::IndexOf(const std::string& name) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (strcasecmp(items_[i].Name.c_str(), name.c_str()) == 0) return static_cast<int>(i);
  return -1;
}

const TFieldDef* TFieldDefs::Find(const std::string& name) const {
  int index = IndexOf(name);
  return index < 0 ? nullptr : &items_[index];
}

// TField

const TFieldDef& TField::Def() const { return dataSet_.fieldDefs_[index_]; }
const Variant& TField::Value() const { return dataSet_.CurrentValue(index_); }
void TField::SetValue(const Variant& value) { dataSet_.SetCurrentValue(index_, value); }

// TDataSet

TDataSet::TDataSet() = default;
TDataSet::~TDataSet() = default;

void TDataSet::CheckInactive() const {
  if (Active()) throw EDatabaseError("Cannot perform this operation on an open dataset");
}

void TDataSet::Open() {
  if (Active()) return;
  fieldDefs_.Clear();
  rows_.clear();
  uniDirectional_ = false;
  try {
    DoOpen(fieldDefs_, rows_);
  } catch (...) {
    DoClose();
    throw;
  }
  fields_.clear();
  for (int i = 0; i < fieldDefs_.Count(); ++i) fields_.push_back(std::make_unique<TField>(*this, i));
  state_ = TDataSetState::dsBrowse;
  try {
    ApplyFilter();
  } catch (...) {
    Close();
    throw;
  }
}

void TDataSet::Close() {
  if (Active()) DoClose();
  state_ = TDataSetState::dsInactive;
  rows_.clear();
  visible_.clear();
  fields_.clear();
  cursor_ = 0;
  bof_ = true;
}

void TDataSet::ApplyFilter() {
  visible_.clear();
  std::vector<FilterTerm> terms;
  bool filtering = filtered_ && !Trim(filter_).empty();
  if (filtering && uniDirectional_) throw EDatabaseError("A forward-only data set cannot be filtered");
  if (filtering) terms = ParseFilter(filter_, fieldDefs_);
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    bool keep = true;
    for (const FilterTerm& term : terms) keep = keep && Matches(rows_[i].Values[term.field], term.value);
    if (keep) visible_.push_back(static_cast<int>(i));
  }
  cursor_ = 0;
  bof_ = true;
}

void TDataSet::SetFilter(const std::string& filter) {
  filter_ = filter;
  if (Active()) ApplyFilter();
}

void TDataSet::SetFiltered(bool value) {
  filtered_ = value;
  if (Active()) ApplyFilter();
}

bool TDataSet::Eof() const { return !Active() || cursor_ >= static_cast<int>(visible_.size()); }

void TDataSet::First() {
  if (uniDirectional_ && !bof_) ForwardOnly();
  cursor_ = 0;
  bof_ = true;
}

void TDataSet::Next() {
  bof_ = false;
  if (uniDirectional_) {
    if (Eof()) return;
    Row row;
    if (DoFetch(row)) {
      rows_.front() = std::move(row);
    } else {
      rows_.clear();
      visible_.clear();
    }
    return;
  }
  if (cursor_ < static_cast<int>(visible_.size())) ++cursor_;
}

void TDataSet::Last() {
  if (uniDirectional_) ForwardOnly();
  cursor_ = visible_.empty() ? 0 : static_cast<int>(visible_.size()) - 1;
}

TField& TDataSet::Fields(int index) {
  if (index < 0 || index >= static_cast<int>(fields_.size())) throw EDatabaseError("List index out of bounds");
  return *fields_[index];
}

TField* TDataSet::FindField(const std::string& name) {
  int index = fieldDefs_.IndexOf(name);
  return index < 0 || index >= static_cast<int>(fields_.size()) ? nullptr : fields_[index].get();
}

TField& TDataSet::FieldByName(const std::string& name) {
  if (TField* field = FindField(name)) return *field;
  throw EDatabaseError("Field '" + name + "' not found");
}

const Variant& TDataSet::CurrentValue(int index) const {
  static const Variant kNull = Variant::Null();
  if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) return editRow_.Values.at(index);
  if (Eof()) return kNull;
  return rows_[visible_[cursor_]].Values.at(index);
}

void TDataSet::SetCurrentValue(int index, const Variant& value) {
  if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert)
    throw EDatabaseError("Dataset not in edit or insert mode");
  editRow_.Values.at(index) = value;
  editAssigned_.at(index) = true;
}

void TDataSet::Append() {
  if (!Active()) throw EDatabaseError("Cannot perform this operation on a closed dataset");
  editRow_ = Row{0, std::vector<Variant>(fieldDefs_.Count(), Variant::Null())};
  editAssigned_.assign(fieldDefs_.Count(), false);
  state_ = TDataSetState::dsInsert;
}

void TDataSet::Edit() {
  if (Eof()) throw EDatabaseError("Cannot perform this operation on an empty dataset");
  editRow_ = rows_[visible_[cursor_]];
  editAssigned_.assign(fieldDefs_.Count(), false);
  state_ = TDataSetState::dsEdit;
}

void TDataSet::Post() {
  if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert) return;
  bool isNew = state_ == TDataSetState::dsInsert;
  DoPost(editRow_, editAssigned_, isNew);
  if (isNew) {
    rows_.push_back(editRow_);
    visible_.push_back(static_cast<int>(rows_.size()) - 1);
    cursor_ = static_cast<int>(visible_.size()) - 1;
  } else {
    rows_[visible_[cursor_]] = editRow_;
  }
  state_ = TDataSetState::dsBrowse;
}

void TDataSet::Cancel() {
  if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) state_ = TDataSetState::dsBrowse;
}

bool TDataSet::DoFetch(Row&) { return false; }

void TDataSet::DoPost(Row&, const std::vector<bool>&, bool) {
  throw EDatabaseError("Cannot modify a read-only dataset");
}

}  // namespace ado
