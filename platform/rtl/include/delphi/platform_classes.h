// The platform's base classes that the framework's classes descend from:
// TInterfacedObject, TPersistent, TInterfacedPersistent, TComponent (owner
// and owned components) and TList.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "delphi/object.h"

namespace delphi {

// QueryInterface from an object's interface table: the address, with a
// reference added through counter, or E_NOINTERFACE.
HRESULT QueryFromTable(TObject& self, IInterface& counter, const TGUID& iid, void** obj);

// Reference-counted: freed when the last interface reference goes.
class TInterfacedObject : public TObject, public virtual IInterface {
  DELPHI_CLASS(TInterfacedObject, TObject)

 public:
  HRESULT QueryInterface(const TGUID& iid, void** obj) override;
  std::int32_t _AddRef() override;
  std::int32_t _Release() override;
  void* FindInterface(const TGUID& iid) override;
  std::int32_t RefCount() const { return refCount_.load(); }

 protected:
  std::atomic<std::int32_t> refCount_{0};
};

class TPersistent : public TObject {
  DELPHI_CLASS(TPersistent, TObject)

 public:
  // Copies from source through source's AssignTo; EConvertError "Cannot
  // assign a X to a Y" when neither side knows the other.
  virtual void Assign(const TPersistent* source);

 protected:
  virtual void AssignTo(TPersistent* dest) const;
};

// Implements the COM base interface without counting: its life is its
// creator's business.
class TInterfacedPersistent : public TPersistent, public virtual IInterface {
  DELPHI_CLASS(TInterfacedPersistent, TPersistent)

 public:
  HRESULT QueryInterface(const TGUID& iid, void** obj) override;
  std::int32_t _AddRef() override { return -1; }
  std::int32_t _Release() override { return -1; }
  void* FindInterface(const TGUID& iid) override;
};

enum class TOperation { opInsert, opRemove };

// Ownership: a component frees the components it owns when it goes, and
// leaves its owner's list when it is freed.
class TComponent : public TPersistent, public virtual IInterface {
  DELPHI_COMPONENT_CLASS(TComponent, TPersistent)

 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;

  TComponent* Owner() const { return owner_; }
  int ComponentCount() const { return int(components_.size()); }
  TComponent* Components(int index) const { return components_.at(std::size_t(index)); }
  TComponent* FindComponent(const std::string& name) const;
  const std::string& Name() const { return name_; }
  virtual void SetName(const std::string& name) { name_ = name; }
  std::intptr_t Tag = 0;

  bool IsDestroying() const { return destroying_; }
  void InsertComponent(TComponent* component);
  void RemoveComponent(TComponent* component);
  // Frees every owned component, last first.
  void DestroyComponents();

  void BeforeDestruction() override;

  // Without an attached COM object a component answers from its own
  // interface table and does not count references.
  HRESULT QueryInterface(const TGUID& iid, void** obj) override;
  std::int32_t _AddRef() override { return -1; }
  std::int32_t _Release() override { return -1; }
  void* FindInterface(const TGUID& iid) override;

 protected:
  virtual void Notification(TComponent* component, TOperation operation);
  virtual void Loaded() {}

 private:
  TComponent* owner_ = nullptr;
  std::vector<TComponent*> components_;
  std::string name_;
  bool destroying_ = false;
};

// A list of pointers.
class TList : public TObject {
  DELPHI_CLASS(TList, TObject)

 public:
  int Count() const { return int(items_.size()); }
  void* Get(int index) const;
  void Put(int index, void* item);
  int Add(void* item);
  void Insert(int index, void* item);
  void Delete(int index);
  int IndexOf(void* item) const;
  int Remove(void* item);
  void Clear() { items_.clear(); }

 private:
  std::vector<void*> items_;
};

}  // namespace delphi
