// The framework's persistent and component bases and its pointer list. Each
// registers with the memory guard while it lives; the interfaced ones count
// references by the same rule as CInterfacedObject.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "framework7/rtl/memory_service.h"
#include "delphi/platform_classes.h"
#include "framework7/rtl/platform_rtl.h"
#include "framework7/rtl/system.h"

namespace fw7 {

class CPersistent : public TGuarded<TPersistent> {
  FW7_CLASS(CPersistent, TPersistent)

 public:
  // The dump of the published properties (indent step 4).
  virtual std::string ToString() const;
};

class CInterfacedPersistent : public TPersistent, public virtual IObject {
  FW7_CLASS(CInterfacedPersistent, TPersistent)

 public:
  void AfterConstruction() override;
  void BeforeDestruction() override;
  void* FindInterface(const TGUID& iid) override;

  HRESULT QueryInterface(const TGUID& iid, void** obj) override;
  std::int32_t _AddRef() override;
  std::int32_t _Release() override;
  std::int32_t RefCount() const { return refCount_.load(); }

  bool Equals(IObject* other) override { return other && other->GetObject() == this; }
  TObject* GetObject() override { return this; }
  std::string ToString() override;

 protected:
  virtual bool IsRefCounted() const { return false; }

 private:
  std::atomic<std::int32_t> refCount_{0};
};

class CComponent : public TGuarded<TComponent> {
  FW7_COMPONENT_CLASS(CComponent, TComponent)

 public:
  explicit CComponent(TComponent* owner) : TGuarded<TComponent>(owner) {}
};

// Counts references except while it is being made or ended, so that code in
// a constructor that hands the object out as an interface cannot free it.
class CInterfacedComponent : public TComponent {
  FW7_COMPONENT_CLASS(CInterfacedComponent, TComponent)

 public:
  explicit CInterfacedComponent(TComponent* owner) : TComponent(owner) {}
  void AfterConstruction() override;
  void BeforeDestruction() override;

  HRESULT QueryInterface(const TGUID& iid, void** obj) override;
  std::int32_t _AddRef() override;
  std::int32_t _Release() override;
  std::int32_t RefCount() const { return refCount_.load(); }
  // The factory keeps only the reference it hands out.
  void SetRefCount(std::int32_t count) { refCount_ = count; }
  virtual bool IsRefCounted() const { return false; }

 private:
  bool constructing_ = true;
  bool destroying_ = false;
  std::atomic<std::int32_t> refCount_{0};
};

class CList : public TGuarded<TList> {
  FW7_CLASS(CList, TList)
};

}  // namespace fw7
