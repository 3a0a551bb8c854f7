/*
 * Sets the core object rules. Interfaced objects that are not reference counted hold a count of
 * one from construction, and before destruction the count must be back to one or zero, or an
 * assertion names the class. Every CInterfacedObject is registered with the memory service for its
 * lifetime. Unit finalizers are kept in an ordered list, and FinalizeUnits runs them in reverse
 * and then clears the memory service. CCriticalSection creates its recursive mutex on the first
 * Enter.
 */
#include "framework7/rtl/system.h"

#include <algorithm>
#include <vector>

#include "delphi/format.h"
#include "framework7/rtl/memory_service.h"
#include "delphi/platform_exceptions.h"
#include "framework7/rtl/platform_rtl.h"
#include "framework7/rtl/resources.h"

namespace fw7 {

// The shared reference-count rule

void AfterConstructionCount(std::atomic<std::int32_t>& count, bool refCounted) {
  if (!refCounted) count = 1;
}

void BeforeDestructionCheck(std::atomic<std::int32_t>& count, bool refCounted, const TObject& obj, const char* unit) {
  if (!refCounted && count == 1) count = 0;
  // E.g. an object that is not counted but still holds one extra reference has a count of 2 and
  // fails here.
  if (count != 0) AssertionFailed(Format(res::SInvalidObjectReference, std::string(obj.ClassName())), unit);
}

// CInterfacedObject

void CInterfacedObject::AfterConstruction() {
  TInterfacedObject::AfterConstruction();
  AfterConstructionCount(refCount_, IsRefCounted());
  CMemoryService::Register(this);
}

void CInterfacedObject::BeforeDestruction() {
  BeforeDestructionCheck(refCount_, IsRefCounted(), *this, "KuSystem");
  CMemoryService::Unregister(this);
  TInterfacedObject::BeforeDestruction();
}

void* CInterfacedObject::FindInterface(const TGUID& iid) {
  if (iid == IObject::IID) return static_cast<IObject*>(this);
  return TInterfacedObject::FindInterface(iid);
}

bool CInterfacedObject::Equals(IObject* other) { return other && other->GetObject() == this; }

std::string CInterfacedObject::ToString() { return ObjectDisplayText(this); }

// CAbstractUnitFinalizer

void* CAbstractUnitFinalizer::FindInterface(const TGUID& iid) {
  if (iid == IUnitFinalizer::IID) return static_cast<IUnitFinalizer*>(this);
  return TInterfacedPersistent::FindInterface(iid);
}

// CSystem

namespace {
std::vector<IPtr<IUnitFinalizer>>& Finalizers() {
  static auto* list = new std::vector<IPtr<IUnitFinalizer>>;  // lives to the process end
  return *list;
}
}  // namespace

void CSystem::RegisterFinalizer(int index, IUnitFinalizer* finalizer) {
  if (!finalizer) return;
  auto& list = Finalizers();
  IPtr<IUnitFinalizer> ref(finalizer);
  // A finalizer that is already listed is ignored, and an index out of range appends.
  if (std::find(list.begin(), list.end(), ref) != list.end()) return;
  if (index >= 0 && index < int(list.size()))
    list.insert(list.begin() + index, std::move(ref));
  else
    list.push_back(std::move(ref));
}

void CSystem::UnregisterFinalizer(IUnitFinalizer* finalizer) {
  auto& list = Finalizers();
  std::erase(list, IPtr<IUnitFinalizer>(finalizer));
}

int CSystem::FinalizerCount() { return int(Finalizers().size()); }

void CSystem::FinalizeUnits() {
  // A copy, so that a finalizer may take itself out of the list.
  const auto list = Finalizers();
  // The last entry in the list runs first, and the list itself stays filled afterwards.
  for (auto it = list.rbegin(); it != list.rend(); ++it) (*it)->Finalize();
  CMemoryService::Clear();
}

// Returns the value after the change.
std::int32_t CSystem::Increment(std::int32_t& counter) { return std::atomic_ref<std::int32_t>(counter) += 1; }

std::int32_t CSystem::Decrement(std::int32_t& counter) { return std::atomic_ref<std::int32_t>(counter) -= 1; }

// CGuid

std::string CGuid::ToString(const TGUID& g) { return GUIDToString(g); }

// CCriticalSection

void CCriticalSection::Enter() {
  {
    std::lock_guard<std::mutex> guard(create_);
    // create_ serialises the lazy creation. The mutex is recursive, so one thread may Enter again
    // before Leave.
    if (!section_) section_ = std::make_unique<std::recursive_mutex>();
  }
  section_->lock();
}

void CCriticalSection::Leave() {
  if (section_) section_->unlock();
}

}  // namespace fw7
