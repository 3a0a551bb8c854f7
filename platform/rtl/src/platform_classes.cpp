/*
 * Implements the interface, persistence, ownership and pointer-list base classes. Each
 * QueryInterface looks the GUID up through the virtual FindInterface chain and takes a reference
 * only on a hit, and TInterfacedObject frees itself when its count reaches zero. A TComponent
 * registers with its owner when it is constructed, and the owner's destructor frees the children
 * it still holds, unlinking each one first. TPersistent::Assign hands the work to the source's
 * AssignTo, which throws unless a subclass overrides it.
 */
#include "delphi/platform_classes.h"

#include <algorithm>

#include "delphi/format.h"
#include "delphi/platform_exceptions.h"
#include "delphi/resources.h"

namespace delphi {

HRESULT QueryFromTable(TObject& self, IInterface& counter, const TGUID& iid, void** obj) {
  void* p = self.FindInterface(iid);
  *obj = p;
  if (!p) return E_NOINTERFACE;
  counter._AddRef();
  return S_OK;
}

TComponent* TClass::CreateComponent(TComponent* owner) const {
  if (!ctor_) return nullptr;
  TComponent* component = ctor_(owner);
  try {
    component->AfterConstruction();
  } catch (...) {
    // The half-built component is deleted before the exception goes on, so the caller never
    // receives one whose AfterConstruction threw.
    delete component;
    throw;
  }
  return component;
}

// TInterfacedObject

HRESULT TInterfacedObject::QueryInterface(const TGUID& iid, void** obj) { return QueryFromTable(*this, *this, iid, obj); }

std::int32_t TInterfacedObject::_AddRef() { return ++refCount_; }

std::int32_t TInterfacedObject::_Release() {
  const std::int32_t count = --refCount_;
  // At zero the object destroys itself; the count returned is a local copy, so nothing reads the
  // freed object afterwards.
  if (count == 0) Free(this);
  return count;
}

void* TInterfacedObject::FindInterface(const TGUID& iid) {
  if (iid == IInterface::IID) return static_cast<IInterface*>(this);
  return TObject::FindInterface(iid);
}

// TPersistent

void TPersistent::Assign(const TPersistent* source) {
  if (source) {
    source->AssignTo(this);
    return;
  }
  throw EConvertError(Format(res::SCannotAssign, std::string("nil"), std::string(ClassName())));
}

void TPersistent::AssignTo(TPersistent* dest) const {
  throw EConvertError(Format(res::SCannotAssign, std::string(ClassName()), std::string(dest->ClassName())));
}

HRESULT TInterfacedPersistent::QueryInterface(const TGUID& iid, void** obj) {
  return QueryFromTable(*this, *this, iid, obj);
}

void* TInterfacedPersistent::FindInterface(const TGUID& iid) {
  if (iid == IInterface::IID) return static_cast<IInterface*>(this);
  return TPersistent::FindInterface(iid);
}

// TComponent

TComponent::TComponent(TComponent* owner) {
  if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
  destroying_ = true;
  DestroyComponents();
  if (owner_) owner_->RemoveComponent(this);
}

void TComponent::BeforeDestruction() {
  destroying_ = true;
  TPersistent::BeforeDestruction();
}

TComponent* TComponent::FindComponent(const std::string& name) const {
  if (name.empty()) return nullptr;
  // Names match when their lengths agree and every byte pair is equal once bit 0x20 is set on
  // both, so ASCII letters compare without case: "OKBtn" finds "okbtn". An empty name never
  // matches.
  for (TComponent* c : components_)
    if (c->Name().size() == name.size() &&
        std::equal(name.begin(), name.end(), c->Name().begin(),
                   [](char a, char b) { return (a | 0x20) == (b | 0x20); }))
      return c;
  return nullptr;
}

void TComponent::InsertComponent(TComponent* component) {
  // A component sits in one owner's list at a time: moving it first detaches it from its previous
  // owner, which is notified of the removal.
  if (component->owner_) component->owner_->RemoveComponent(component);
  components_.push_back(component);
  component->owner_ = this;
  Notification(component, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
  Notification(component, TOperation::opRemove);
  std::erase(components_, component);
  component->owner_ = nullptr;
}

void TComponent::DestroyComponents() {
  while (!components_.empty()) {
    TComponent* last = components_.back();
    // Unlinking before freeing clears the child's owner_, so the child's destructor skips
    // RemoveComponent and never touches this list during the loop.
    RemoveComponent(last);
    FreeDeleter{}(last);  // one still referenced elsewhere stays alive
  }
}

void TComponent::Notification(TComponent*, TOperation) {}

HRESULT TComponent::QueryInterface(const TGUID& iid, void** obj) { return QueryFromTable(*this, *this, iid, obj); }

void* TComponent::FindInterface(const TGUID& iid) {
  if (iid == IInterface::IID) return static_cast<IInterface*>(this);
  return TPersistent::FindInterface(iid);
}

// TList

void* TList::Get(int index) const {
  if (index < 0 || index >= Count()) throw EListError(Format(res::SListIndexError, index));
  return items_[std::size_t(index)];
}

void TList::Put(int index, void* item) {
  if (index < 0 || index >= Count()) throw EListError(Format(res::SListIndexError, index));
  items_[std::size_t(index)] = item;
}

int TList::Add(void* item) {
  items_.push_back(item);
  return Count() - 1;
}

void TList::Insert(int index, void* item) {
  // Unlike Get and Put, Count itself is a valid position here, and inserting there appends.
  if (index < 0 || index > Count()) throw EListError(Format(res::SListIndexError, index));
  items_.insert(items_.begin() + index, item);
}

void TList::Delete(int index) {
  if (index < 0 || index >= Count()) throw EListError(Format(res::SListIndexError, index));
  items_.erase(items_.begin() + index);
}

int TList::IndexOf(void* item) const {
  auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : int(it - items_.begin());
}

int TList::Remove(void* item) {
  // Only the first occurrence is removed; the result is its old index, or -1 when the item was
  // absent.
  int i = IndexOf(item);
  if (i >= 0) Delete(i);
  return i;
}

}  // namespace delphi
