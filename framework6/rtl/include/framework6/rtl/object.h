// The framework's base classes (unit KuSystem): every one registers with the
// debug tracker for its whole life and follows the ownership rule — an object
// that is not reference counted holds one reference of its own, so interface
// references never free it and its owner does; a counted one is freed by its
// last release. IObject, cloning and comparison are the common interfaces.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "framework6/rtl/platform.h"

namespace fw6 {

class IObject : public virtual IInterface {
 public:
  static constexpr TGUID IID = GuidOf("{3DDAE701-0E33-11D4-92BD-00105A1FF090}");
  virtual bool Equals(IObject* other) = 0;
  virtual std::intptr_t HashCode() = 0;
  // Class name, "@" and the hash code in hexadecimal (at least 6 digits).
  virtual std::string ToString() = 0;
  virtual TObject* GetObject() = 0;

 protected:
  ~IObject() = default;
};

class ICloneable : public virtual IInterface {
 public:
  static constexpr TGUID IID = GuidOf("{3DDAE702-0E33-11D4-92BD-00105A1FF090}");
  // A new object of the same class with the same state; the caller owns it.
  virtual TObject* Clone() = 0;

 protected:
  ~ICloneable() = default;
};

class IComparable : public virtual IInterface {
 public:
  static constexpr TGUID IID = GuidOf("{3DDAE703-0E33-11D4-92BD-00105A1FF090}");
  // Negative, 0 or positive.
  virtual int CompareTo(IObject* other) = 0;

 protected:
  ~IComparable() = default;
};

// The display text of any object: "null" for none, else the class name, "@"
// and its hash code (through IObject when it has one, else the address) in
// upper-case hexadecimal with at least 6 digits.
std::string DisplayText(TObject* obj);
// The hash code of an object through IObject, else its address.
std::intptr_t HashCodeOf(TObject* obj);

// The ownership rule on a reference count: after construction a non-counted
// object holds its own reference; before destruction that reference goes and
// any other left fails "Invalid object reference (%s)!".
template <class Count>
void AfterConstructionCount(Count& count, bool refCounted) {
  if (!refCounted) count = 1;
}
[[noreturn]] void InvalidObjectReference(const TObject& obj);
template <class Count>
void BeforeDestructionCheck(Count& count, bool refCounted, const TObject& obj) {
  if (!refCounted && count == 1) count = 0;
  if (count != 0) InvalidObjectReference(obj);
}

// Registration with the debug tracker, which every base class does.
void TrackObject(TObject* obj);
void UntrackObject(TObject* obj);

class CInterfacedObject : public TInterfacedObject {
  DELPHI_CLASS(CInterfacedObject, TInterfacedObject)

 public:
  void AfterConstruction() override;
  void BeforeDestruction() override;

 protected:
  virtual bool IsRefCounted() const { return false; }
};

class CObject : public CInterfacedObject, public virtual IObject {
  DELPHI_CLASS(CObject, CInterfacedObject)

 public:
  void* FindInterface(const TGUID& iid) override;
  bool Equals(IObject* other) override;
  std::intptr_t HashCode() override;
  std::string ToString() override;
  TObject* GetObject() override { return this; }
};

// A persistent with its own 32-bit reference count.
class CInterfacedPersistent : public TPersistent, public virtual IInterface {
  DELPHI_CLASS(CInterfacedPersistent, TPersistent)

 public:
  HRESULT QueryInterface(const TGUID& iid, void** obj) override;
  std::int32_t _AddRef() override;
  std::int32_t _Release() override;
  void* FindInterface(const TGUID& iid) override;
  void AfterConstruction() override;
  void BeforeDestruction() override;
  std::int32_t RefCount() const { return refCount_; }

 protected:
  virtual bool IsRefCounted() const { return false; }
  std::int32_t refCount_ = 0;  // changed through CSystem's interlocked counters
};

// Declares a cloneable class: its metaclass and its virtual constructor.
#define FW6_CLONEABLE_CLASS(Name, Parent)                                                      \
  DELPHI_CLASS(Name, Parent)                                                                   \
 public:                                                                                       \
  ::fw6::CCloneablePersistent* Create() const override { return ::delphi::New<Name>(); }       \
                                                                                               \
 private:

class CCloneablePersistent : public CInterfacedPersistent, public virtual ICloneable, public virtual IObject {
  DELPHI_CLASS(CCloneablePersistent, CInterfacedPersistent)

 public:
  // Nothing for the object itself; a source no descendant handles raises
  // "Cannot assign a %s to a %s".
  void Assign(const TPersistent* source) override;
  // The virtual constructor: a new object of this object's class.
  virtual CCloneablePersistent* Create() const;

  void* FindInterface(const TGUID& iid) override;
  TObject* Clone() override;
  bool Equals(IObject* other) override;
  std::intptr_t HashCode() override;
  std::string ToString() override;
  TObject* GetObject() override { return this; }
};

// A component that counts its references: freed by the last release, except
// while it is being constructed or destroyed.
class CInterfacedComponent : public TComponent {
  DELPHI_COMPONENT_CLASS(CInterfacedComponent, TComponent)

 public:
  explicit CInterfacedComponent(TComponent* owner);
  void AfterConstruction() override;
  void BeforeDestruction() override;
  HRESULT QueryInterface(const TGUID& iid, void** obj) override;
  std::int32_t _AddRef() override;
  std::int32_t _Release() override;
  std::int32_t RefCount() const { return refCount_; }

 protected:
  virtual bool IsRefCounted() const { return false; }

 private:
  std::int32_t refCount_ = 0;
  bool constructing_ = true;
  bool destroying_ = false;
};

class CComponent : public TComponent, public virtual ICloneable, public virtual IObject {
  DELPHI_COMPONENT_CLASS(CComponent, TComponent)

 public:
  using TComponent::TComponent;
  void AfterConstruction() override;
  void BeforeDestruction() override;
  void* FindInterface(const TGUID& iid) override;
  // A new component of the same class with the same owner, then Assign.
  TObject* Clone() override;
  bool Equals(IObject* other) override;
  std::intptr_t HashCode() override;
  std::string ToString() override;
  TObject* GetObject() override { return this; }
};

}  // namespace fw6
