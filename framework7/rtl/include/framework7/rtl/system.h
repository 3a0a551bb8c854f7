// The framework's object bases (CObject, CInterfacedObject and IObject), the
// system class with its unit finalizer list and interlocked counters, GUID
// texts and the lazily created critical section.
#pragma once
#include <climits>
#include <cstdint>
#include <mutex>
#include <memory>
#include <string>

#include "framework7/rtl/memory_service.h"
#include "delphi/platform_classes.h"
#include "framework7/rtl/platform_rtl.h"

namespace fw7 {

// Every framework object: recorded by the memory guard while it lives.
class CObject : public TGuarded<TObject> {
  FW7_CLASS(CObject, TObject)
};

class IObject : public virtual IInterface {
 public:
  static constexpr TGUID IID = GuidOf("{3DDAE701-0E33-11D4-92BD-00105A1FF090}");
  virtual bool Equals(IObject* other) = 0;
  virtual TObject* GetObject() = 0;
  virtual std::string ToString() = 0;

 protected:
  ~IObject() = default;
};

// Interfaced, counted or not: a non-counted object (the default) keeps one
// reference of its own, so releasing interfaces never frees it; its creator
// does. A counted one is freed by its last release.
class CInterfacedObject : public TInterfacedObject, public virtual IObject {
  FW7_CLASS(CInterfacedObject, TInterfacedObject)

 public:
  void AfterConstruction() override;
  void BeforeDestruction() override;
  void* FindInterface(const TGUID& iid) override;

  bool Equals(IObject* other) override;
  TObject* GetObject() override { return this; }
  // Class name, "@" and the address.
  std::string ToString() override;

 protected:
  virtual bool IsRefCounted() const { return false; }
};

// The reference-count rule shared by every interfaced framework base: after
// construction a non-counted object holds its own reference; before
// destruction that reference is dropped and any other one fails the check.
void AfterConstructionCount(std::atomic<std::int32_t>& count, bool refCounted);
void BeforeDestructionCheck(std::atomic<std::int32_t>& count, bool refCounted, const TObject& obj, const char* unit);

class IUnitFinalizer : public virtual IInterface {
 public:
  static constexpr TGUID IID = GuidOf("{CB460231-A78F-4964-9534-6D5D7E2331AF}");
  virtual void Finalize() = 0;

 protected:
  ~IUnitFinalizer() = default;
};

// Frees one unit's globals at shutdown.
class CAbstractUnitFinalizer : public TInterfacedPersistent, public virtual IUnitFinalizer {
  FW7_CLASS(CAbstractUnitFinalizer, TInterfacedPersistent)

 public:
  void* FindInterface(const TGUID& iid) override;
};

class CSystem {
 public:
  // Inserts at index when 0 <= index < count, else appends; nothing for null
  // or for a finalizer already listed.
  static void RegisterFinalizer(int index, IUnitFinalizer* finalizer);
  static void AddFinalizer(IUnitFinalizer* finalizer) { RegisterFinalizer(INT_MAX, finalizer); }
  // Takes a finalizer out of the list again (for units that end early).
  static void UnregisterFinalizer(IUnitFinalizer* finalizer);
  static int FinalizerCount();
  // Calls every finalizer from the last to the first, then clears the memory guard.
  static void FinalizeUnits();

  // Interlocked; return the value after the step.
  static std::int32_t Increment(std::int32_t& counter);
  static std::int32_t Decrement(std::int32_t& counter);
};

class CGuid {
 public:
  // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case.
  static std::string ToString(const TGUID& guid);
};

// A critical section made on first Enter.
class CCriticalSection : public CObject {
  FW7_CLASS(CCriticalSection, CObject)

 public:
  void Enter();
  void Leave();

 private:
  std::unique_ptr<std::recursive_mutex> section_;
  std::mutex create_;
};

}  // namespace fw7
