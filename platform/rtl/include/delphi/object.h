// The root of the run time's object model: interface identifiers, the
// intrusive interface reference, the metaclass and TObject with its creating
// and freeing functions.
//
// Objects are made with New<T>(...) and ended with Free(obj): New runs the
// virtual AfterConstruction hook and Free the virtual BeforeDestruction hook,
// which C++ constructors and destructors cannot dispatch.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace delphi {

struct TGUID {
  std::uint32_t D1 = 0;
  std::uint16_t D2 = 0;
  std::uint16_t D3 = 0;
  std::uint8_t D4[8] = {};
  constexpr bool operator==(const TGUID& other) const = default;
};

namespace detail {
constexpr std::uint32_t HexValue(const char* s, int digits) {
  std::uint32_t v = 0;
  for (int i = 0; i < digits; ++i) {
    char c = s[i];
    v = v * 16 + std::uint32_t(c >= '0' && c <= '9' ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : c - 'A' + 10);
  }
  return v;
}
}  // namespace detail

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" as a compile-time identifier.
constexpr TGUID GuidOf(const char (&t)[39]) {
  TGUID g;
  g.D1 = detail::HexValue(t + 1, 8);
  g.D2 = std::uint16_t(detail::HexValue(t + 10, 4));
  g.D3 = std::uint16_t(detail::HexValue(t + 15, 4));
  g.D4[0] = std::uint8_t(detail::HexValue(t + 20, 2));
  g.D4[1] = std::uint8_t(detail::HexValue(t + 22, 2));
  for (int i = 0; i < 6; ++i) g.D4[2 + i] = std::uint8_t(detail::HexValue(t + 25 + 2 * i, 2));
  return g;
}

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case.
std::string GUIDToString(const TGUID& guid);

using HRESULT = std::int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);

// The COM base interface. Every interface derives from it virtually, so an
// object that implements several interfaces has one reference count and one
// set of these three operations.
class IInterface {
 public:
  static constexpr TGUID IID = GuidOf("{00000000-0000-0000-C000-000000000046}");
  virtual HRESULT QueryInterface(const TGUID& iid, void** obj) = 0;
  virtual std::int32_t _AddRef() = 0;
  virtual std::int32_t _Release() = 0;

 protected:
  ~IInterface() = default;
};

// An interface reference: adds a reference when copied, releases it when it
// goes, as an interface variable does.
template <class I>
class IPtr {
 public:
  IPtr() = default;
  IPtr(std::nullptr_t) {}
  // Takes a new reference to p.
  explicit IPtr(I* p) : p_(p) {
    if (p_) p_->_AddRef();
  }
  // Takes over a reference the caller already holds.
  static IPtr Adopt(I* p) {
    IPtr r;
    r.p_ = p;
    return r;
  }
  IPtr(const IPtr& o) : IPtr(o.p_) {}
  IPtr(IPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <class J, class = std::enable_if_t<std::is_convertible_v<J*, I*>>>
  IPtr(const IPtr<J>& o) : IPtr(static_cast<I*>(o.Get())) {}
  ~IPtr() { Reset(); }
  IPtr& operator=(IPtr o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }

  void Reset() {
    if (I* p = std::exchange(p_, nullptr)) p->_Release();
  }
  I* Get() const { return p_; }
  I* operator->() const { return p_; }
  I& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  bool operator==(const IPtr& o) const { return p_ == o.p_; }

 private:
  I* p_ = nullptr;
};

// Asks an interface for another one (QueryInterface); empty when absent.
template <class I>
IPtr<I> QueryAs(IInterface* from) {
  void* p = nullptr;
  if (from && from->QueryInterface(I::IID, &p) == S_OK) return IPtr<I>::Adopt(static_cast<I*>(p));
  return {};
}
template <class I, class J>
IPtr<I> QueryAs(const IPtr<J>& from) {
  return QueryAs<I>(static_cast<IInterface*>(from.Get()));
}

class TObject;
class TComponent;
struct TPropertyList;

// The metaclass: name, parent, published properties and, for component
// classes, the virtual constructor the component factory calls.
class TClass {
 public:
  using PropertiesFn = const TPropertyList& (*)();
  using ComponentCtor = TComponent* (*)(TComponent* owner);

  TClass(const char* name, const TClass* parent, PropertiesFn properties, ComponentCtor ctor = nullptr)
      : name_(name), parent_(parent), properties_(properties), ctor_(ctor) {}
  TClass(const TClass&) = delete;
  TClass& operator=(const TClass&) = delete;

  const char* Name() const { return name_; }
  const TClass* Parent() const { return parent_; }
  bool InheritsFrom(const TClass& other) const;
  const TPropertyList& Properties() const { return properties_(); }
  bool IsComponentClass() const { return ctor_ != nullptr; }
  // Creates an instance with the virtual component constructor and runs its
  // after-construction hook; null for a class that is not a component class.
  TComponent* CreateComponent(TComponent* owner) const;

 private:
  const char* name_;
  const TClass* parent_;
  PropertiesFn properties_;
  ComponentCtor ctor_;
};

// Declares a class's metaclass; place it first in the class body.
#define DELPHI_CLASS_INFO(Name, Parent, Ctor)                                                              \
 public:                                                                                                \
  static const ::delphi::TClass& ClassType() {                                                             \
    static const ::delphi::TClass info(#Name, &Parent::ClassType(), &Name::PublishedProperties, Ctor);      \
    return info;                                                                                        \
  }                                                                                                     \
  const ::delphi::TClass& GetClass() const override { return ClassType(); }                                \
                                                                                                        \
 private:
#define DELPHI_CLASS(Name, Parent) DELPHI_CLASS_INFO(Name, Parent, nullptr)
// A component class the factory can create: constructible from an owner.
#define DELPHI_COMPONENT_CLASS(Name, Parent) \
  DELPHI_CLASS_INFO(Name, Parent, [](::delphi::TComponent* owner) -> ::delphi::TComponent* { return new Name(owner); })

// The platform's root object class.
class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;

  static const TClass& ClassType();
  virtual const TClass& GetClass() const { return ClassType(); }
  const char* ClassName() const { return GetClass().Name(); }
  bool InheritsFrom(const TClass& cls) const { return GetClass().InheritsFrom(cls); }
  template <class T>
  bool Is() const {
    return InheritsFrom(T::ClassType());
  }

  virtual void AfterConstruction() {}
  virtual void BeforeDestruction() {}

  // The object's interface table: the address of the interface part of this
  // object for iid, or null. No reference is added.
  virtual void* FindInterface(const TGUID& iid);

  // The class's published properties (none here); each class with a property
  // table declares its own function of this name.
  static const TPropertyList& PublishedProperties();
};

// Creates an object and runs its after-construction hook.
template <class T, class... A>
T* New(A&&... args) {
  T* obj = new T(std::forward<A>(args)...);
  try {
    obj->AfterConstruction();
  } catch (...) {
    delete obj;
    throw;
  }
  return obj;
}

// Runs the before-destruction hook and deletes; nothing for null. When the
// hook raises (an object still referenced), the object is left alive.
void Free(TObject* obj);

// Frees the object and then clears the variable (SafeFreeAndNil).
template <class T>
void SafeFreeAndNil(T*& obj) {
  Free(obj);
  obj = nullptr;
}

// An owned object field: freed with Free when its owner goes. A free that
// fails inside a destructor leaves the object alive rather than ending the
// program.
struct FreeDeleter {
  void operator()(TObject* obj) const noexcept;
};
template <class T>
using TOwned = std::unique_ptr<T, FreeDeleter>;
template <class T, class... A>
TOwned<T> MakeOwned(A&&... args) {
  return TOwned<T>(New<T>(std::forward<A>(args)...));
}

// The interface I of an object (with a new reference); empty when it has none.
template <class I>
IPtr<I> Supports(TObject* obj) {
  void* p = obj ? obj->FindInterface(I::IID) : nullptr;
  return p ? IPtr<I>(static_cast<I*>(p)) : IPtr<I>();
}

// An address in upper-case hexadecimal, all 16 digits of this platform.
std::string AddressText(const void* address);
// The object's display text: class name, "@" and its full address in
// upper-case hexadecimal (16 digits on this 64-bit platform).
std::string ObjectDisplayText(const TObject* obj);

}  // namespace delphi
