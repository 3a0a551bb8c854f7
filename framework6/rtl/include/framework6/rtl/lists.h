// Containers (units KuClasses, KuCollections): tracked pointer and object
// lists, the name-value-kind parameter list and the bounded object stack the
// serializers use to find recursion.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "delphi/variant.h"
#include "framework6/rtl/object.h"
#include "framework6/rtl/string_list.h"

namespace fw6 {

using delphi::Variant;

// The platform's pointer list, registered with the debug tracker.
class CList : public TList {
  DELPHI_CLASS(CList, TList)

 public:
  void AfterConstruction() override;
  void BeforeDestruction() override;
};

// A list that owns its objects: deleting an entry or clearing frees them.
class CObjectList : public CList {
  DELPHI_CLASS(CObjectList, CList)

 public:
  ~CObjectList() override;
  bool OwnsObjects = true;
  TObject* Items(int index) const { return static_cast<TObject*>(Get(index)); }
  int AddObject(TObject* obj) { return Add(obj); }
  void DeleteObject(int index);
  void ClearObjects();
};

class CParameters : public CObject {
  DELPHI_CLASS(CParameters, CObject)

 public:
  int Count() const { return int(names_.size()); }
  // Resizes all three arrays; new entries are empty, unassigned and 0.
  void SetCount(int count);
  // Every access by index is checked (CIndexOutOfBoundsException).
  const std::string& Name(int index) const;
  void SetName(int index, const std::string& name);
  const Variant& Value(int index) const;
  void SetValue(int index, const Variant& value);
  // An unknown name raises the index error for -1.
  const Variant& ValueByName(const std::string& name) const { return Value(IndexOf(name)); }
  std::int32_t Kind(int index) const;
  void SetKind(int index, std::int32_t kind);
  int IndexOf(const std::string& name) const;
  int Add(const std::string& name, const Variant& value, std::int32_t kind);
  void Clear() { SetCount(0); }

 private:
  void Check(int index) const;
  std::vector<std::string> names_;
  std::vector<Variant> values_;
  std::vector<std::int32_t> kinds_;
};

class CObjectStack : public CObject {
  DELPHI_CLASS(CObjectStack, CObject)

 public:
  explicit CObjectStack(std::int32_t maxSize);
  // Drops the bottom entry when full; a size below 1 fails "Invalid stack size.".
  void Push(TObject* obj, const std::string& text);
  // CStackEmptyException when empty.
  TObject* Pop();
  TObject* Peek() const;
  int IndexOf(const TObject* obj) const;
  bool IsEmpty() const { return entries_->Count() == 0; }
  int Count() const { return entries_->Count(); }

 private:
  std::int32_t maxSize_;
  TOwned<CStringList> entries_;
};

}  // namespace fw6
