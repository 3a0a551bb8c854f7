/*
 * Reference counting and memory-service registration for the persistent and component base
 * classes. Both register once construction ends, unregister before destruction, and free
 * themselves when a release brings the count to 0. The component variant ignores _AddRef and
 * _Release while its constructing_ or destroying_ flag is set, so interface traffic during setup
 * or teardown cannot free it part-way.
 */
#include "framework7/rtl/classes.h"

#include "framework7/rtl/memory_service.h"
#include "framework7/rtl/type_info.h"

namespace fw7 {

// CPersistent

std::string CPersistent::ToString() const { return DumpPropertiesText(this, 4); }

// CInterfacedPersistent

void CInterfacedPersistent::AfterConstruction() {
  TPersistent::AfterConstruction();
  AfterConstructionCount(refCount_, IsRefCounted());
  CMemoryService::Register(this);
}

void CInterfacedPersistent::BeforeDestruction() {
  BeforeDestructionCheck(refCount_, IsRefCounted(), *this, "KuClasses");
  CMemoryService::Unregister(this);
  TPersistent::BeforeDestruction();
}

void* CInterfacedPersistent::FindInterface(const TGUID& iid) {
  if (iid == IObject::IID) return static_cast<IObject*>(this);
  // The cast goes through IObject so that both IIDs give one well-defined pointer.
  if (iid == IInterface::IID) return static_cast<IInterface*>(static_cast<IObject*>(this));
  return TPersistent::FindInterface(iid);
}

HRESULT CInterfacedPersistent::QueryInterface(const TGUID& iid, void** obj) {
  return QueryFromTable(*this, *this, iid, obj);
}

std::int32_t CInterfacedPersistent::_AddRef() { return ++refCount_; }

std::int32_t CInterfacedPersistent::_Release() {
  const std::int32_t count = --refCount_;
  // Once the count reaches 0 the object is freed, so the caller must not use it after that
  // release.
  if (count == 0) Free(this);
  return count;
}

std::string CInterfacedPersistent::ToString() { return DumpPropertiesText(this, 4); }

// CInterfacedComponent

void CInterfacedComponent::AfterConstruction() {
  TComponent::AfterConstruction();
  AfterConstructionCount(refCount_, IsRefCounted());
  CMemoryService::Register(this);
  // The flag is cleared only after registration, so counting starts once construction is fully
  // done.
  constructing_ = false;
}

void CInterfacedComponent::BeforeDestruction() {
  // Set before anything else, so releases during teardown cannot reach Free a second time.
  destroying_ = true;
  BeforeDestructionCheck(refCount_, IsRefCounted(), *this, "KuClasses");
  CMemoryService::Unregister(this);
  TComponent::BeforeDestruction();
}

HRESULT CInterfacedComponent::QueryInterface(const TGUID& iid, void** obj) {
  // Its own table first, then the component's own query.
  if (void* p = FindInterface(iid)) {
    *obj = p;
    // The handed-out interface counts as a reference, as QueryInterface requires.
    _AddRef();
    return S_OK;
  }
  return TComponent::QueryInterface(iid, obj);
}

std::int32_t CInterfacedComponent::_AddRef() {
  // While the object is being built or torn down the count is left alone and 0 is returned.
  if (constructing_ || destroying_) return 0;
  return ++refCount_;
}

std::int32_t CInterfacedComponent::_Release() {
  if (constructing_ || destroying_) return 0;
  const std::int32_t count = --refCount_;
  if (count == 0) Free(this);
  return count;
}

}  // namespace fw7
