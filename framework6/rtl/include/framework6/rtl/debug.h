// The debug reference tracker (units KuSystem and KuDebug): every framework
// object and tracked memory block is listed while it lives, so that what was
// never freed can be written to the event log at shutdown. Nothing here raises.
#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "framework6/rtl/event_log.h"

namespace fw6 {

class CAbstractDebug : public TObject {
  DELPHI_CLASS(CAbstractDebug, TObject)

 public:
  virtual void DumpReferences() = 0;
  virtual void Write(const std::string& text, int entryType, int code) = 0;
  virtual void AddReference(TObject* obj) = 0;
  virtual void AddMemory(const void* block) = 0;
  virtual void RemoveReference(const void* p) = 0;
  virtual void ListReferences(std::string& text) = 0;
};

// The tracked addresses, in ascending order of the full unsigned address.
class CDebugRefList : public TObject {
  DELPHI_CLASS(CDebugRefList, TObject)

 public:
  // False when the address is already listed.
  bool Add(const void* address, const std::string& className);
  bool Remove(const void* address);
  int Count() const { return int(items_.size()); }
  // Empty for no items; else the heading and one "Class@<decimal address>" line each.
  std::string Listing() const;

 private:
  std::map<std::uintptr_t, std::string> items_;
};

class CDebug : public CAbstractDebug {
  DELPHI_CLASS(CDebug, CAbstractDebug)

 public:
  explicit CDebug(CAbstractEventLog* eventLog) : eventLog_(eventLog) {}

  bool Active = true;
  CAbstractEventLog* EventLog() const { return eventLog_; }
  void SetEventLog(CAbstractEventLog* eventLog);

  // Writes a non-empty listing as a warning, then forgets the event log.
  void DumpReferences() override;
  // To the event log with source "Debug", then flushed; errors are swallowed.
  void Write(const std::string& text, int entryType, int code) override;
  void AddReference(TObject* obj) override;
  void AddMemory(const void* block) override;
  void RemoveReference(const void* p) override;
  void ListReferences(std::string& text) override;

 private:
  std::recursive_mutex lock_;
  CAbstractEventLog* eventLog_;  // not owned
  CDebugRefList list_;
};

}  // namespace fw6
