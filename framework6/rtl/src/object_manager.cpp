/*
 * Maps abstract classes and interface GUIDs to implementing classes, and keeps named singleton
 * objects for one manager. Both maps are process-wide and keyed case-insensitively; they are
 * created on the first registration and deleted by FreeRegistries. CreateObject and
 * CreateInterface look up a binding, build an instance and check that it fits. Singletons sit in a
 * vector in registration order, while keys_ holds "key=index" entries sorted by key for binary
 * search. BeforeDestruction frees the singletons newest first and shuts down registration and
 * lookup.
 */
#include "framework6/rtl/object_manager.h"

#include <map>

#include "delphi/format.h"
#include "delphi/text_utils.h"
#include "framework6/rtl/exceptions.h"
#include "framework6/rtl/resources.h"
#include "framework6/rtl/strings.h"
#include "framework6/rtl/sys_utils.h"
#include "framework6/rtl/system.h"

namespace fw6 {

namespace {

struct CaseInsensitiveLess {
  // So "Foo" and "FOO" share one slot.
  bool operator()(const std::string& a, const std::string& b) const { return delphi::CompareText(a, b) < 0; }
};
using Registry = std::map<std::string, TClassRef, CaseInsensitiveLess>;

// Process-wide, shared by every manager, made on the first registration.
Registry*& ClassRegistry() {
  static Registry* registry = nullptr;
  return registry;
}
Registry*& InterfaceRegistry() {
  static Registry* registry = nullptr;
  return registry;
}

// Returns the earlier binding, or an empty one, so a caller can restore it; a repeated
// registration replaces the slot.
TClassRef Bind(Registry*& registry, const std::string& name, TClassRef implementation) {
  if (!registry) registry = new Registry;
  TClassRef& slot = (*registry)[name];
  const TClassRef previous = slot;
  slot = implementation;
  return previous;
}

TClassRef Lookup(const Registry* registry, const std::string& name) {
  // No registry yet means nothing is bound.
  if (!registry) return {};
  auto it = registry->find(name);
  return it == registry->end() ? TClassRef{} : it->second;
}

// Leaves the caller's interface as the object's only reference.
template <class T>
void ReleaseToOne(T* obj) {
  while (obj->RefCount() > 1) obj->_Release();
}

}  // namespace

TClassRef CObjectManager::RegisterClass(const TClass& abstractClass, TClassRef implementation) {
  return Bind(ClassRegistry(), abstractClass.Name(), implementation);
}

TClassRef CObjectManager::RegisterInterface(const TGUID& iid, TClassRef implementation) {
  return Bind(InterfaceRegistry(), CSystem::GuidToString(iid), implementation);
}

bool CObjectManager::IsInterfaceRegistered(const TGUID& iid) {
  return bool(Lookup(InterfaceRegistry(), CSystem::GuidToString(iid)));
}

void CObjectManager::FreeRegistries() {
  // Later registrations build fresh maps.
  delete std::exchange(ClassRegistry(), nullptr);
  delete std::exchange(InterfaceRegistry(), nullptr);
}

CObjectManager::~CObjectManager() {
  Free(keys_);
}

void CObjectManager::BeforeDestruction() {
  // Set first so that RegisterSingleton and FindSingleton, if called while singletons are being
  // freed, return -1 and null.
  closing_ = true;
  Free(std::exchange(keys_, nullptr));
  // Freed in reverse registration order, so each singleton goes before any that was registered
  // earlier.
  while (!singletons_.empty()) {
    TObject* last = singletons_.back();
    singletons_.pop_back();
    FreeDeleter{}(last);
  }
  CObject::BeforeDestruction();
}

TComponent* CObjectManager::CreateObject(const TClass& abstractClass, TComponent* owner) {
  const TClassRef bound = Lookup(ClassRegistry(), abstractClass.Name());
  // Only a binding to a component class is accepted; a missing or different binding raises
  // CCreateObjectException.
  if (!bound || !bound.cls->InheritsFrom(TComponent::ClassType())) throw CCreateObjectException(abstractClass.Name());
  return static_cast<TComponent*>(bound.create(owner));
}

void CObjectManager::CreateInterface(const TGUID& iid, TComponent* owner, void** intf) {
  *intf = nullptr;
  // The out pointer was set to null first, so it stays null when this call throws.
  const std::string text = CSystem::GuidToString(iid);
  const TClassRef bound = Lookup(InterfaceRegistry(), text);
  if (bound && bound.cls->InheritsFrom(CCloneablePersistent::ClassType())) {
    // Cloneable persistents are created without an owner.
    auto* obj = static_cast<CCloneablePersistent*>(bound.create(nullptr));
    if (obj->QueryInterface(iid, intf) == S_OK) {
      // QueryInterface added a reference; trimming leaves the caller's interface as the only one,
      // so releasing it frees the object.
      ReleaseToOne(obj);
      return;
    }
    Free(obj);
  } else if (bound && bound.cls->InheritsFrom(TComponent::ClassType())) {
    auto* obj = static_cast<TComponent*>(bound.create(owner));
    if (obj->QueryInterface(iid, intf) == S_OK) {
      // Only components that count references are trimmed; other components are returned as
      // created.
      if (auto* counted = dynamic_cast<CInterfacedComponent*>(obj)) ReleaseToOne(counted);
      return;
    }
    // An object lacking the interface is freed, and the call ends in
    // CInterfaceNotSupportedException.
    Free(obj);
  }
  throw CInterfaceNotSupportedException(this, text);
}

bool CObjectManager::FindKey(const std::string& key, int& index) const {
  // Compares only the name part of each "key=index" entry, case-insensitively; on a miss,
  // RegisterSingleton inserts at the index this returns.
  return CSearching::BinarySearch(0, keys_->Count() - 1, false,
                                  [&](int i) { return delphi::CompareText(CString::NamePart(keys_->Get(i)), key); },
                                  index);
}

int CObjectManager::RegisterSingleton(const std::string& key, TObject* obj) {
  // Returns -1 and stores nothing once the manager is closing.
  if (closing_) return -1;
  int position = 0;
  if (FindKey(key, position)) throw CSingletonException(delphi::Format(res::SSingletonKeyViolation, key));
  const int index = int(singletons_.size());
  singletons_.push_back(obj);
  // e.g. registering "b" then "a" gives singletons_ [B, A] and keys_ ["a=1", "b=0"].
  keys_->Insert(position, CString::MakeNameValue(key, std::to_string(index)));
  return index;
}

TObject* CObjectManager::FindSingleton(const std::string& key) const {
  int position = 0;
  if (closing_ || !FindKey(key, position)) return nullptr;
  // The value part is the vector index recorded at registration.
  return singletons_.at(std::size_t(std::stoi(CString::ValuePart(keys_->Get(position)))));
}

}  // namespace fw6
