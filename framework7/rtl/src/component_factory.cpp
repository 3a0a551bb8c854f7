#include "framework7/rtl/component_factory.h"

#include <map>

#include "framework7/rtl/exceptions.h"
#include "delphi/format.h"
#include "framework7/rtl/resources.h"
#include "delphi/text_utils.h"
#include "framework7/rtl/platform_rtl.h"

namespace fw7 {

namespace {
struct TextLess {
  bool operator()(const std::string& a, const std::string& b) const { return CompareText(a, b) < 0; }
};
// Identifier text -> class, kept sorted; lives to the process end.
std::map<std::string, const TClass*, TextLess>& Registry() {
  static auto* registry = new std::map<std::string, const TClass*, TextLess>;
  return *registry;
}
}  // namespace

const TClass* CComponentFactory::Register(const TGUID& iid, const TClass& cls) {
  const TClass*& slot = Registry()[CGuid::ToString(iid)];
  const TClass* previous = slot;
  slot = &cls;
  return previous;
}

const TClass* CComponentFactory::Find(const TGUID& iid) {
  auto it = Registry().find(CGuid::ToString(iid));
  return it == Registry().end() ? nullptr : it->second;
}

void CComponentFactory::CreateComponent(const TGUID& iid, TComponent* owner, void** intf) {
  *intf = nullptr;
  const TClass* cls = Find(iid);
  if (!cls || !cls->IsComponentClass())
    throw CInterfaceNotFoundException(Format(res::SInterfaceNotFound, CGuid::ToString(iid)));
  TComponent* component = cls->CreateComponent(owner);
  if (component->QueryInterface(iid, intf) != S_OK) {
    Free(component);
    throw CInterfaceNotFoundException(Format(res::SInterfaceNotFound, CGuid::ToString(iid)));
  }
  // A non-counted component holds 1 of its own: the interface handed out
  // becomes the only reference, so releasing it frees the component.
  if (auto* counted = dynamic_cast<CInterfacedComponent*>(component); counted && counted->RefCount() > 1)
    counted->SetRefCount(1);
}

void CComponentFactory::Clear() { Registry().clear(); }

}  // namespace fw7
