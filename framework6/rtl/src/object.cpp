/*
 * Gives the framework's base classes their shared identity, interface lookup, reference counting,
 * debug tracking and cloning. Each base class answers Equals, HashCode and ToString through the
 * same helpers: equal only to itself, hashed by address, and shown as its class name plus a hex
 * hash. After construction each counted class checks its count and registers itself with the debug
 * object, and before destruction it checks the count and unregisters in the reverse order. Clone
 * builds a fresh object and fills it with Assign, freeing it when that fails.
 */
#include "framework6/rtl/object.h"

#include <cstdio>

#include "delphi/format.h"
#include "framework6/rtl/debug.h"
#include "framework6/rtl/resources.h"
#include "framework6/rtl/system.h"

namespace fw6 {

std::intptr_t HashCodeOf(TObject* obj) {
  // Objects offering IObject supply their own hash; anything else falls back to its address.
  if (auto o = Supports<IObject>(obj)) return o->HashCode();
  return reinterpret_cast<std::intptr_t>(obj);
}

std::string DisplayText(TObject* obj) {
  if (!obj) return "null";
  char hex[32];
  // At least six upper-case hex digits; e.g. class "CFoo" with hash 0x1A2B gives "CFoo@001A2B".
  std::snprintf(hex, sizeof hex, "%.6llX", static_cast<unsigned long long>(std::uintptr_t(HashCodeOf(obj))));
  return std::string(obj->ClassName()) + "@" + hex;
}

namespace {

// The identity rules every base class shares: equal only to itself, hashed
// by its address, shown by its display text.
bool SameObject(const TObject* self, IObject* other) { return other && other->GetObject() == self; }
std::intptr_t AddressHash(const TObject* self) { return reinterpret_cast<std::intptr_t>(self); }

// A clone: the new object takes the source's state; it is freed when that fails.
TObject* AssignedCopy(TPersistent* copy, const TPersistent* source) {
  try {
    copy->Assign(source);
  } catch (...) {
    Free(copy);
    throw;
  }
  return copy;
}

}  // namespace

void InvalidObjectReference(const TObject& obj) {
  delphi::AssertionFailed(delphi::Format(res::SInvalidObjectReference, std::string(obj.ClassName())), "KuSystem");
}

// Goes through Debug(), while UntrackObject uses DebugIfCreated and skips the call when that
// returns null.
void TrackObject(TObject* obj) { CSystem::Debug()->AddReference(obj); }

void UntrackObject(TObject* obj) {
  if (CAbstractDebug* debug = CSystem::DebugIfCreated()) debug->RemoveReference(obj);
}

// CInterfacedObject

void CInterfacedObject::AfterConstruction() {
  // The base step runs first, then the count check and tracking; BeforeDestruction undoes these
  // before its own base step.
  TInterfacedObject::AfterConstruction();
  AfterConstructionCount(refCount_, IsRefCounted());
  TrackObject(this);
}

void CInterfacedObject::BeforeDestruction() {
  BeforeDestructionCheck(refCount_, IsRefCounted(), *this);
  UntrackObject(this);
  TInterfacedObject::BeforeDestruction();
}

// CObject

void* CObject::FindInterface(const TGUID& iid) {
  // Adds IObject to the interfaces the base class answers.
  if (iid == IObject::IID) return static_cast<IObject*>(this);
  return CInterfacedObject::FindInterface(iid);
}

bool CObject::Equals(IObject* other) { return SameObject(this, other); }
std::intptr_t CObject::HashCode() { return AddressHash(this); }
std::string CObject::ToString() { return DisplayText(this); }

// CInterfacedPersistent

HRESULT CInterfacedPersistent::QueryInterface(const TGUID& iid, void** obj) {
  return delphi::QueryFromTable(*this, *this, iid, obj);
}

std::int32_t CInterfacedPersistent::_AddRef() {
  // Interlocked, so references taken and dropped on different threads keep the count exact.
  return CSystem::InterlockedIncrement(refCount_);
}

std::int32_t CInterfacedPersistent::_Release() {
  const std::int32_t left = CSystem::InterlockedDecrement(refCount_);
  // The last release frees the object; the returned count is what remains, which is 0 in that
  // case.
  if (left == 0) Free(this);
  return left;
}

void* CInterfacedPersistent::FindInterface(const TGUID& iid) {
  if (iid == IInterface::IID) return static_cast<IInterface*>(this);
  return TPersistent::FindInterface(iid);
}

void CInterfacedPersistent::AfterConstruction() {
  TPersistent::AfterConstruction();
  AfterConstructionCount(refCount_, IsRefCounted());
  TrackObject(this);
}

void CInterfacedPersistent::BeforeDestruction() {
  BeforeDestructionCheck(refCount_, IsRefCounted(), *this);
  UntrackObject(this);
  TPersistent::BeforeDestruction();
}

// CCloneablePersistent

void CCloneablePersistent::Assign(const TPersistent* source) {
  // Assigning an object to itself returns at once instead of passing through the base Assign.
  if (source == this) return;
  TPersistent::Assign(source);
}

CCloneablePersistent* CCloneablePersistent::Create() const { return New<CCloneablePersistent>(); }

void* CCloneablePersistent::FindInterface(const TGUID& iid) {
  if (iid == ICloneable::IID) return static_cast<ICloneable*>(this);
  if (iid == IObject::IID) return static_cast<IObject*>(this);
  return CInterfacedPersistent::FindInterface(iid);
}

// The copy is made by Create and then filled from this object.
TObject* CCloneablePersistent::Clone() { return AssignedCopy(Create(), this); }

bool CCloneablePersistent::Equals(IObject* other) { return SameObject(this, other); }
std::intptr_t CCloneablePersistent::HashCode() { return AddressHash(this); }
std::string CCloneablePersistent::ToString() { return DisplayText(this); }

// CInterfacedComponent

CInterfacedComponent::CInterfacedComponent(TComponent* owner) : TComponent(owner) {}

void CInterfacedComponent::AfterConstruction() {
  TComponent::AfterConstruction();
  // Until this flag clears, _AddRef and _Release do not count, so interface references taken
  // during construction cannot free the object.
  constructing_ = false;
  AfterConstructionCount(refCount_, IsRefCounted());
  TrackObject(this);
}

void CInterfacedComponent::BeforeDestruction() {
  // Set first so references dropped during teardown are ignored, rather than reaching zero and
  // freeing the object a second time.
  destroying_ = true;
  BeforeDestructionCheck(refCount_, IsRefCounted(), *this);
  UntrackObject(this);
  TComponent::BeforeDestruction();
}

HRESULT CInterfacedComponent::QueryInterface(const TGUID& iid, void** obj) {
  // The class's own table first, then the platform component's: FindInterface walks both.
  return delphi::QueryFromTable(*this, *this, iid, obj);
}

std::int32_t CInterfacedComponent::_AddRef() {
  // Returns 0 without counting during construction or destruction.
  if (constructing_ || destroying_) return 0;
  return CSystem::InterlockedIncrement(refCount_);
}

std::int32_t CInterfacedComponent::_Release() {
  if (constructing_ || destroying_) return 0;
  const std::int32_t left = CSystem::InterlockedDecrement(refCount_);
  if (left == 0) Free(this);
  return left;
}

// CComponent

void CComponent::AfterConstruction() {
  // Not reference counted, so unlike the other bases it only tracks and untracks.
  TComponent::AfterConstruction();
  TrackObject(this);
}

void CComponent::BeforeDestruction() {
  UntrackObject(this);
  TComponent::BeforeDestruction();
}

void* CComponent::FindInterface(const TGUID& iid) {
  if (iid == ICloneable::IID) return static_cast<ICloneable*>(this);
  if (iid == IObject::IID) return static_cast<IObject*>(this);
  return TComponent::FindInterface(iid);
}

// The copy is made from this object's own class, passing the same owner.
TObject* CComponent::Clone() { return AssignedCopy(GetClass().CreateComponent(Owner()), this); }

bool CComponent::Equals(IObject* other) { return SameObject(this, other); }
std::intptr_t CComponent::HashCode() { return AddressHash(this); }
std::string CComponent::ToString() { return DisplayText(this); }

}  // namespace fw6
