/*
 * Implements an indexed list of strings, each with an optional object, and a vector-backed
 * concrete list. The base TStrings builds Add, name=value lookup, text splitting and copying from
 * a few primitives that a subclass provides, such as Get, Insert, Delete, GetObject and PutObject.
 * TStringList adds an optional sorted mode with binary search and a policy for duplicates. It also
 * raises OnChanging and OnChange around each edit, but holds them back between an outermost
 * BeginUpdate and its EndUpdate.
 */
#include "delphi/platform_strings.h"

#include <algorithm>

#include "delphi/format.h"
#include "delphi/platform_exceptions.h"
#include "delphi/resources.h"
#include "delphi/text_utils.h"

namespace delphi {

// TStrings

void TStrings::Put(int index, const std::string& s) {
  // Replacing a line deletes it and inserts the new text, carrying the old object across so the
  // line keeps its association.
  TObject* obj = GetObject(index);
  Delete(index);
  InsertObject(index, s, obj);
}

TObject* TStrings::GetObject(int) const { return nullptr; }
void TStrings::PutObject(int, TObject*) {}

void TStrings::InsertObject(int index, const std::string& s, TObject* obj) {
  Insert(index, s);
  PutObject(index, obj);
}

int TStrings::Add(const std::string& s) {
  int index = Count();
  Insert(index, s);
  return index;
}

int TStrings::AddObject(const std::string& s, TObject* obj) {
  int index = Add(s);
  PutObject(index, obj);
  return index;
}

int TStrings::IndexOf(const std::string& s) const {
  for (int i = 0; i < Count(); ++i)
    if (CompareStrings(Get(i), s) == 0) return i;
  return -1;
}

int TStrings::IndexOfName(const std::string& name) const {
  for (int i = 0; i < Count(); ++i) {
    const std::string line = Get(i);
    const auto eq = line.find('=');
    // A line matches on the text before its first '=': "Port=80" answers the name "port" under the
    // default case-insensitive compare. A line without '=' never matches.
    if (eq != std::string::npos && CompareStrings(line.substr(0, eq), name) == 0) return i;
  }
  return -1;
}

int TStrings::IndexOfObject(const TObject* obj) const {
  for (int i = 0; i < Count(); ++i)
    if (GetObject(i) == obj) return i;
  return -1;
}

std::string TStrings::Names(int index) const {
  const std::string line = Get(index);
  const auto eq = line.find('=');
  return eq == std::string::npos ? std::string() : line.substr(0, eq);
}

std::string TStrings::ValueFromIndex(int index) const {
  const std::string line = Get(index);
  const auto eq = line.find('=');
  return eq == std::string::npos ? std::string() : line.substr(eq + 1);
}

std::string TStrings::Values(const std::string& name) const {
  int i = IndexOfName(name);
  return i < 0 ? std::string() : ValueFromIndex(i);
}

void TStrings::SetValue(const std::string& name, const std::string& value) {
  int i = IndexOfName(name);
  // An empty value deletes the pair instead of storing "name="; a new name is appended, and an
  // existing one is rewritten in place.
  if (value.empty()) {
    if (i >= 0) Delete(i);
  } else if (i < 0) {
    Add(name + "=" + value);
  } else {
    Put(i, name + "=" + value);
  }
}

void TStrings::BeginUpdate() {
  // Only the outermost BeginUpdate and the matching last EndUpdate reach SetUpdateState, so nested
  // batches raise a single pair of notices. An extra EndUpdate at zero is ignored.
  if (updateCount_++ == 0) SetUpdateState(true);
}

void TStrings::EndUpdate() {
  if (updateCount_ > 0 && --updateCount_ == 0) SetUpdateState(false);
}

std::string TStrings::GetTextStr() const {
  std::string text;
  // Every line, the last included, is followed by CRLF, so ["a","b"] becomes "a\r\nb\r\n", which
  // SetTextStr reads back as the same two lines.
  for (int i = 0; i < Count(); ++i) text += Get(i) + "\r\n";
  return text;
}

void TStrings::SetTextStr(const std::string& text) {
  BeginUpdate();
  try {
    Clear();
    std::size_t pos = 0;
    while (pos < text.size()) {
      std::size_t end = text.find_first_of("\r\n", pos);
      if (end == std::string::npos) end = text.size();
      Add(text.substr(pos, end - pos));
      pos = end;
      // CR, LF and CRLF each end one line, so "a\r\n\r\nb" gives "a", "" and "b", while LF
      // followed by CR counts as two breaks. A final break adds no empty line.
      if (pos < text.size() && text[pos] == '\r') ++pos;
      if (pos < text.size() && text[pos] == '\n') ++pos;
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

std::vector<std::string> TStrings::ToVector() const {
  std::vector<std::string> v;
  for (int i = 0; i < Count(); ++i) v.push_back(Get(i));
  return v;
}

void TStrings::AddStrings(const TStrings& other) {
  BeginUpdate();
  for (int i = 0; i < other.Count(); ++i) AddObject(other.Get(i), other.GetObject(i));
  EndUpdate();
}

void TStrings::Assign(const TPersistent* source) {
  // Only another TStrings can be copied here; its lines and objects replace the current contents
  // inside one update. Any other source goes to the base Assign and on to AssignTo.
  if (const auto* s = dynamic_cast<const TStrings*>(source)) {
    BeginUpdate();
    Clear();
    AddStrings(*s);
    EndUpdate();
    return;
  }
  TPersistent::Assign(source);
}

int TStrings::CompareStrings(const std::string& a, const std::string& b) const { return CompareText(a, b); }

// TStringList

void TStringList::CheckIndex(int index, bool allowEnd) const {
  // allowEnd admits index == Count, the slot just past the last item, for insertions.
  if (index < 0 || index > Count() || (!allowEnd && index == Count()))
    throw EListError(Format(res::SListIndexError, index));
}

std::string TStringList::Get(int index) const {
  CheckIndex(index);
  return items_[std::size_t(index)].text;
}

void TStringList::Put(int index, const std::string& s) {
  // A sorted list refuses writes by position, so Put and InsertObject both throw while sorted_ is
  // set.
  if (sorted_) throw EListError(res::SSortedListError);
  CheckIndex(index);
  Changing();
  items_[std::size_t(index)].text = s;
  Changed();
}

TObject* TStringList::GetObject(int index) const {
  CheckIndex(index);
  return items_[std::size_t(index)].object;
}

void TStringList::PutObject(int index, TObject* obj) {
  CheckIndex(index);
  Changing();
  items_[std::size_t(index)].object = obj;
  Changed();
}

void TStringList::Insert(int index, const std::string& s) { InsertObject(index, s, nullptr); }

void TStringList::InsertObject(int index, const std::string& s, TObject* obj) {
  if (sorted_) throw EListError(res::SSortedListError);
  CheckIndex(index, true);
  InsertItem(index, s, obj);
}

void TStringList::InsertItem(int index, const std::string& s, TObject* obj) {
  Changing();
  items_.insert(items_.begin() + index, Item{s, obj});
  Changed();
}

int TStringList::AddObject(const std::string& s, TObject* obj) {
  int index = Count();
  // In a sorted list Find gives the insertion point. On a match, dupIgnore returns the existing
  // index without adding, dupError throws, and dupAccept inserts at the found index.
  if (sorted_ && Find(s, index)) {
    if (duplicates_ == TDuplicates::dupIgnore) return index;
    if (duplicates_ == TDuplicates::dupError) throw EListError(res::SDuplicateString);
  }
  InsertItem(index, s, obj);
  return index;
}

void TStringList::Delete(int index) {
  CheckIndex(index);
  Changing();
  items_.erase(items_.begin() + index);
  Changed();
}

void TStringList::Clear() {
  if (items_.empty()) return;
  Changing();
  items_.clear();
  Changed();
}

int TStringList::IndexOf(const std::string& s) const {
  if (!sorted_) return TStrings::IndexOf(s);
  int index;
  return Find(s, index) ? index : -1;
}

void TStringList::Exchange(int a, int b) {
  CheckIndex(a);
  CheckIndex(b);
  Changing();
  std::swap(items_[std::size_t(a)], items_[std::size_t(b)]);
  Changed();
}

bool TStringList::Find(const std::string& s, int& index) const {
  // When the string is absent, index ends at the insertion point: in ["a","b","c"], searching for
  // "bb" ends with index 2. Under dupAccept a hit keeps narrowing left to the first equal item;
  // under the other policies the search stops at the first match it lands on.
  int lo = 0, hi = Count() - 1;
  bool found = false;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    int c = CompareStrings(items_[std::size_t(mid)].text, s);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        if (duplicates_ != TDuplicates::dupAccept) lo = mid;
      }
    }
  }
  index = lo;
  return found;
}

void TStringList::Sort() {
  Changing();
  std::stable_sort(items_.begin(), items_.end(),
                   [this](const Item& a, const Item& b) { return CompareStrings(a.text, b.text) < 0; });
  Changed();
}

void TStringList::CustomSort(const std::function<int(const TStringList&, int, int)>& compare) {
  // Sorts an index permutation so the comparison sees the list as it was.
  std::vector<int> order(items_.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = int(i);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(*this, a, b) < 0; });
  std::vector<Item> sorted;
  for (int i : order) sorted.push_back(items_[std::size_t(i)]);
  Changing();
  items_ = std::move(sorted);
  Changed();
}

void TStringList::SetSorted(bool sorted) {
  // Turning sorting on sorts the list first; turning it off only clears the flag and keeps the
  // current order.
  if (sorted && !sorted_) Sort();
  sorted_ = sorted;
}

void TStringList::SetCaseSensitive(bool caseSensitive) {
  caseSensitive_ = caseSensitive;
  if (sorted_) Sort();
}

int TStringList::CompareStrings(const std::string& a, const std::string& b) const {
  return caseSensitive_ ? CompareStr(a, b) : CompareText(a, b);
}

void TStringList::SetUpdateState(bool updating) {
  // Starting a batch fires OnChanging once and ending it fires OnChange once; the per-edit events
  // below stay silent while updating_ is set.
  updating_ = updating;
  if (updating) {
    if (OnChanging) OnChanging(this);
  } else if (OnChange) {
    OnChange(this);
  }
}

void TStringList::Changing() {
  if (!updating_ && OnChanging) OnChanging(this);
}

void TStringList::Changed() {
  if (!updating_ && OnChange) OnChange(this);
}

}  // namespace delphi
