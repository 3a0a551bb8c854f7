/*
 * Keeps a registry of live objects and memory blocks, keyed by address and guarded by a recursive
 * lock, and writes debug text to an attached event log. Registration calls do nothing unless
 * Active is set. DumpReferences writes whatever is still registered and then detaches the log.
 */
#include "framework6/rtl/debug.h"

#include "framework6/rtl/resources.h"

namespace fw6 {

bool CDebugRefList::Add(const void* address, const std::string& className) {
  // A second add at the same address is refused and the first name is kept.
  return items_.emplace(reinterpret_cast<std::uintptr_t>(address), className).second;
}

bool CDebugRefList::Remove(const void* address) { return items_.erase(reinterpret_cast<std::uintptr_t>(address)) > 0; }

std::string CDebugRefList::Listing() const {
  if (items_.empty()) return {};
  std::string text = std::string(res::SDebugReferenceListing) + "\r\n";
  // Each address prints in decimal after its class name; memory blocks have no name, so their
  // lines start with "@".
  for (const auto& [address, name] : items_) text += name + "@" + std::to_string(address) + "\r\n";
  return text;
}

void CDebug::SetEventLog(CAbstractEventLog* eventLog) {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  eventLog_ = eventLog;
}

void CDebug::DumpReferences() {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  std::string listing;
  ListReferences(listing);
  if (!listing.empty()) Write(listing, etWarning, 0);
  // The log is detached after dumping, so later writes are dropped.
  eventLog_ = nullptr;
}

void CDebug::Write(const std::string& text, int entryType, int code) {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  if (!eventLog_) return;
  try {
    eventLog_->Write(text, entryType, code, "Debug");
    eventLog_->Flush();
  } catch (...) {
    // A log that cannot be written (a read-only program folder) must not
    // stop the program, least of all at its exit.
  }
}

void CDebug::AddReference(TObject* obj) {
  if (!Active || !obj) return;
  std::lock_guard<std::recursive_mutex> lock(lock_);
  list_.Add(obj, obj->ClassName());
}

void CDebug::AddMemory(const void* block) {
  if (!Active || !block) return;
  std::lock_guard<std::recursive_mutex> lock(lock_);
  list_.Add(block, {});
}

void CDebug::RemoveReference(const void* p) {
  if (!Active || !p) return;
  std::lock_guard<std::recursive_mutex> lock(lock_);
  list_.Remove(p);
}

void CDebug::ListReferences(std::string& text) {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  text = list_.Listing();
}

}  // namespace fw6
