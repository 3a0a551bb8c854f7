/*
 * Tracks live objects and memory blocks in one process-wide dictionary, so that whatever is still
 * registered can be listed in a report. Objects are keyed by their display text and blocks by "@"
 * followed by their address. Every change to the dictionary happens under the guard's mutex. While
 * the service is disabled, new registrations and removals are ignored and the report is empty. The
 * block allocation calls register and unregister around the C allocator.
 */
#include "framework7/rtl/memory_service.h"

#include <cstdlib>
#include <memory>
#include <mutex>

#include "framework7/rtl/dictionary.h"

namespace fw7 {

namespace {

struct Guard {
  std::mutex lock;
  bool enabled = true;
  std::unique_ptr<CDefaultDictionary> dictionary;  // made on the first registration
};

Guard& TheGuard() {
  // Never deleted, so removals made during static destruction still find a live guard.
  static auto* guard = new Guard;  // lives to the process end
  return *guard;
}

void AddKey(const std::string& key, const void* value) {
  Guard& g = TheGuard();
  std::lock_guard<std::mutex> lock(g.lock);
  if (!g.enabled) return;
  // Recreated here after Clear has dropped it.
  if (!g.dictionary) g.dictionary = std::make_unique<CDefaultDictionary>();
  g.dictionary->Add(key, reinterpret_cast<CAbstractDictionary::Value>(value));
}

void RemoveKey(const std::string& key) {
  Guard& g = TheGuard();
  std::lock_guard<std::mutex> lock(g.lock);
  if (!g.enabled || !g.dictionary) return;
  CAbstractDictionary::Value ignored;
  g.dictionary->RemoveIfPresent(key, ignored);
}

}  // namespace

bool CMemoryService::Enabled() { return TheGuard().enabled; }

void CMemoryService::SetEnabled(bool enabled) {
  std::lock_guard<std::mutex> lock(TheGuard().lock);
  TheGuard().enabled = enabled;
}

std::string CMemoryService::ObjectKey(const TObject* obj) { return ObjectDisplayText(obj); }

std::string CMemoryService::BlockKey(const void* block) { return "@" + AddressText(block); }

TObject* CMemoryService::Register(TObject* obj) {
  if (obj) AddKey(ObjectKey(obj), obj);
  return obj;
}

TObject* CMemoryService::Unregister(TObject* obj) {
  if (obj) RemoveKey(ObjectKey(obj));
  return obj;
}

void* CMemoryService::RegisterBlock(void* block) {
  if (block) AddKey(BlockKey(block), block);
  return block;
}

void* CMemoryService::UnregisterBlock(void* block) {
  if (block) RemoveKey(BlockKey(block));
  return block;
}

void* CMemoryService::GetMem(std::size_t size) {
  // calloc zero-fills the block. A request for zero bytes allocates one byte, so the result is a
  // distinct non-null block.
  void* block = std::calloc(size ? size : 1, 1);
  if (!block) throw std::bad_alloc();
  return RegisterBlock(block);
}

// Null is ignored, and the caller's pointer is set to null after freeing.
void CMemoryService::FreeMem(void*& block) {
  if (!block) return;
  UnregisterBlock(block);
  std::free(block);
  block = nullptr;
}

void CMemoryService::ReallocMem(void*& block, std::size_t size) {
  // The key is removed before realloc because the address can change. On failure realloc leaves
  // the old block valid, so it is registered again before bad_alloc is raised.
  UnregisterBlock(block);
  void* resized = std::realloc(block, size ? size : 1);
  if (!resized) {
    RegisterBlock(block);
    throw std::bad_alloc();
  }
  block = RegisterBlock(resized);
}

std::string CMemoryService::GetReport() {
  Guard& g = TheGuard();
  std::lock_guard<std::mutex> lock(g.lock);
  // Count and Clear do not check enabled, but the report does, and it is also empty when nothing
  // is registered.
  if (!g.enabled || !g.dictionary || g.dictionary->Count() == 0) return {};
  return "[Memory guard]\r\n" + g.dictionary->GetText();
}

void CMemoryService::Clear() {
  Guard& g = TheGuard();
  std::lock_guard<std::mutex> lock(g.lock);
  g.dictionary.reset();
}

int CMemoryService::Count() {
  Guard& g = TheGuard();
  std::lock_guard<std::mutex> lock(g.lock);
  return g.dictionary ? g.dictionary->Count() : 0;
}

}  // namespace fw7
