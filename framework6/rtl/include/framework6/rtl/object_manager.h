// The object manager (unit KuSystem): abstract classes and interface
// identifiers bound to implementation classes, process-wide singletons under
// text keys, and the published-property access the settings and the
// serialization use.
#pragma once
#include <string>
#include <type_traits>
#include <vector>

#include "framework6/rtl/object.h"
#include "framework6/rtl/type_info.h"

namespace fw6 {

// A class reference with its virtual constructor: a component class is
// created with its owner, any other (cloneable) class without one.
struct TClassRef {
  const TClass* cls = nullptr;
  TObject* (*create)(TComponent* owner) = nullptr;
  explicit operator bool() const { return cls != nullptr; }
  bool operator==(const TClassRef& other) const { return cls == other.cls; }
};

template <class T>
TClassRef ClassRef() {
  if constexpr (std::is_base_of_v<TComponent, T>)
    return {&T::ClassType(), [](TComponent* owner) -> TObject* { return T::ClassType().CreateComponent(owner); }};
  else
    return {&T::ClassType(), [](TComponent*) -> TObject* { return New<T>(); }};
}

class CObjectManager : public CObject {
  DELPHI_CLASS(CObjectManager, CObject)

 public:
  ~CObjectManager() override;
  void BeforeDestruction() override;

  // Bind by the abstract class's name (case ignored); the class bound before, or none.
  static TClassRef RegisterClass(const TClass& abstractClass, TClassRef implementation);
  // Bind by the identifier's registry text; the class bound before, or none.
  static TClassRef RegisterInterface(const TGUID& iid, TClassRef implementation);
  // Whether a class is bound to the identifier.
  static bool IsInterfaceRegistered(const TGUID& iid);
  // Frees both registries (CSystem::Shutdown).
  static void FreeRegistries();

  // A new component of the class bound to abstractClass; CCreateObjectException otherwise.
  TComponent* CreateObject(const TClass& abstractClass, TComponent* owner);
  template <class A>
  A* CreateObject(TComponent* owner) {
    return dynamic_cast<A*>(CreateObject(A::ClassType(), owner));
  }
  // The interface iid of a new object of the bound class, as its only
  // reference; CInterfaceNotSupportedException when unbound or unsupported.
  void CreateInterface(const TGUID& iid, TComponent* owner, void** intf);
  template <class I>
  IPtr<I> CreateInterface(TComponent* owner = nullptr) {
    void* p = nullptr;
    CreateInterface(I::IID, owner, &p);
    return IPtr<I>::Adopt(static_cast<I*>(p));
  }

  // The singleton's index, or -1 while the manager is closing (the caller
  // keeps the object). A key already used raises CSingletonException.
  int RegisterSingleton(const std::string& key, TObject* obj);
  // The singleton of a key, or null.
  TObject* FindSingleton(const std::string& key) const;

  // Property access (published properties).
  bool GetPropertyList(const TClass* cls, CPropertyInfoList& list) { return fw6::GetPropertyList(cls, list); }
  bool IsStoredProperty(const TObject& obj, const TPropInfo* info) { return fw6::IsStoredProperty(obj, info); }
  std::string GetPropertyText(const TObject& obj, const TPropInfo* info) { return fw6::GetPropertyText(obj, info); }
  void SetPropertyText(TObject& obj, const TPropInfo* info, const std::string& text) {
    fw6::SetPropertyText(obj, info, text);
  }
  std::string GetPropertyTextByName(const TObject& obj, const std::string& name) {
    return fw6::GetPropertyTextByName(obj, name);
  }

 private:
  bool FindKey(const std::string& key, int& index) const;

  std::vector<TObject*> singletons_;
  TStringList* keys_ = New<TStringList>();  // "Key=index", sorted by key
  bool closing_ = false;
};

}  // namespace fw6
