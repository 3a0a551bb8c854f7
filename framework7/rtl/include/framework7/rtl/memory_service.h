// The memory guard: records every live framework object and every block
// allocated through it, keyed by class and full address, so that what was
// never freed can be listed at shutdown. Its calls take a lock.
#pragma once
#include <cstddef>
#include <string>

#include "delphi/object.h"
#include "framework7/rtl/platform_rtl.h"

namespace fw7 {

class CMemoryService {
 public:
  static bool Enabled();
  static void SetEnabled(bool enabled);

  // Add or remove the object's key; the same object twice raises EListError.
  static TObject* Register(TObject* obj);
  static TObject* Unregister(TObject* obj);
  static void* RegisterBlock(void* block);
  static void* UnregisterBlock(void* block);

  // A zero-filled block, registered.
  static void* GetMem(std::size_t size);
  static void FreeMem(void*& block);
  // Resizes; the added part is not cleared (as the platform's reallocation).
  static void ReallocMem(void*& block, std::size_t size);

  // Empty, or "[Memory guard]" CR LF and one line per recorded object or block.
  static std::string GetReport();
  static void Clear();
  static int Count();

  static std::string ObjectKey(const TObject* obj);
  static std::string BlockKey(const void* block);
};

// Records an object of Base with the memory guard while it lives: the
// framework's classes that add nothing else to a platform class.
template <class Base>
class TGuarded : public Base {
 public:
  using Base::Base;
  void AfterConstruction() override {
    Base::AfterConstruction();
    CMemoryService::Register(this);
  }
  void BeforeDestruction() override {
    CMemoryService::Unregister(this);
    Base::BeforeDestruction();
  }
};

}  // namespace fw7
