// Creates the component class registered under an interface identifier, so
// that programs ask for an interface and never name the class.
#pragma once
#include "framework7/rtl/classes.h"

namespace fw7 {

class CComponentFactory {
 public:
  // Returns the class registered before under iid (now replaced) or null.
  static const TClass* Register(const TGUID& iid, const TClass& cls);
  static const TClass* Find(const TGUID& iid);
  // Creates the registered class with owner and returns its interface iid;
  // CInterfaceNotFoundException when nothing is registered or the object
  // lacks the interface (the object is freed first).
  // *intf receives the interface's address with the one reference that
  // keeps the component.
  static void CreateComponent(const TGUID& iid, TComponent* owner, void** intf);
  template <class I>
  static IPtr<I> Create(TComponent* owner) {
    void* p = nullptr;
    CreateComponent(I::IID, owner, &p);
    return IPtr<I>::Adopt(static_cast<I*>(p));
  }
  // Drops every registration (the unit's finalizer).
  static void Clear();
};

}  // namespace fw7
