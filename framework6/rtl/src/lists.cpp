/*
 * List and stack helpers. CList registers itself with the object tracker after construction and
 * unregisters before destruction. CObjectList frees removed items when OwnsObjects is set.
 * CParameters keeps names, values and kinds in three parallel vectors of equal length, checking
 * the index on each access. CObjectStack is a bounded stack on a string list that drops its oldest
 * entry when full.
 */
#include "framework6/rtl/lists.h"

#include "delphi/text_utils.h"
#include "framework6/rtl/exceptions.h"
#include "framework6/rtl/sys_utils.h"

namespace fw6 {

void CList::AfterConstruction() {
  TList::AfterConstruction();
  TrackObject(this);
}

void CList::BeforeDestruction() {
  UntrackObject(this);
  TList::BeforeDestruction();
}

CObjectList::~CObjectList() { ClearObjects(); }

// The item is fetched before Delete so it can still be freed after leaving the list.
void CObjectList::DeleteObject(int index) {
  TObject* obj = Items(index);
  Delete(index);
  if (OwnsObjects) FreeDeleter{}(obj);
}

// Deleting from the end keeps the remaining indices from shifting.
void CObjectList::ClearObjects() {
  while (Count() > 0) DeleteObject(Count() - 1);
}

// CParameters

void CParameters::Check(int index) const { CheckIndex(index, 0, Count() - 1); }

// A negative count empties all three vectors; kinds added by growing start at 0.
void CParameters::SetCount(int count) {
  const std::size_t n = std::size_t(count < 0 ? 0 : count);
  names_.resize(n);
  values_.resize(n);
  kinds_.resize(n, 0);
}

const std::string& CParameters::Name(int index) const {
  Check(index);
  return names_[std::size_t(index)];
}

void CParameters::SetName(int index, const std::string& name) {
  Check(index);
  names_[std::size_t(index)] = name;
}

const Variant& CParameters::Value(int index) const {
  Check(index);
  return values_[std::size_t(index)];
}

void CParameters::SetValue(int index, const Variant& value) {
  Check(index);
  values_[std::size_t(index)] = value;
}

std::int32_t CParameters::Kind(int index) const {
  Check(index);
  return kinds_[std::size_t(index)];
}

void CParameters::SetKind(int index, std::int32_t kind) {
  Check(index);
  kinds_[std::size_t(index)] = kind;
}

// Compares without case. With duplicate names the first match wins; no match gives -1.
int CParameters::IndexOf(const std::string& name) const {
  for (std::size_t i = 0; i < names_.size(); ++i)
    if (delphi::SameText(names_[i], name)) return int(i);
  return -1;
}

// Appends to all three vectors together so they stay the same length, and returns the new index.
int CParameters::Add(const std::string& name, const Variant& value, std::int32_t kind) {
  names_.push_back(name);
  values_.push_back(value);
  kinds_.push_back(kind);
  return Count() - 1;
}

// CObjectStack

CObjectStack::CObjectStack(std::int32_t maxSize) : maxSize_(maxSize), entries_(New<CStringList>()) {}

// With maxSize_ 3 and three entries, a fourth push first deletes entry 0, the oldest, then puts
// the new one on top.
void CObjectStack::Push(TObject* obj, const std::string& text) {
  if (maxSize_ < 1) delphi::AssertionFailed("Invalid stack size.", "KuCollections");
  if (entries_->Count() >= maxSize_) entries_->Delete(0);
  entries_->AddObject(text, obj);
}

// An empty stack throws here, while Peek returns nullptr instead.
TObject* CObjectStack::Pop() {
  if (IsEmpty()) throw CStackEmptyException();
  TObject* top = entries_->GetObject(entries_->Count() - 1);
  entries_->Delete(entries_->Count() - 1);
  return top;
}

TObject* CObjectStack::Peek() const { return IsEmpty() ? nullptr : entries_->GetObject(entries_->Count() - 1); }

int CObjectStack::IndexOf(const TObject* obj) const {
  for (int i = 0; i < entries_->Count(); ++i)
    if (entries_->GetObject(i) == obj) return i;
  return -1;
}

}  // namespace fw6
