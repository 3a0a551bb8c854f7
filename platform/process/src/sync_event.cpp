// Events, manual or automatic reset. A named event is shared by the handles
// of one process (not between processes).
#include "kernel_object.h"
#include "platform/errors.h"
#include "platform/sync.h"
#include "sync_named.h"

namespace win {
namespace {

struct EventObject : KernelObject {
  EventObject(bool manual, bool initial, std::string p = {})
      : manualReset(manual), signaled(initial), path(std::move(p)) {}
  ~EventObject() override {
    if (!path.empty()) ForgetNamedObject(path, this);
  }
  bool IsWaitable() const override { return true; }
  bool IsSignaled() override { return signaled; }
  bool Acquire() override {
    if (!manualReset) signaled = false;  // one waiter is released
    return false;
  }

  const bool manualReset;
  bool signaled;  // guarded by WaitMonitor().mutex
  const std::string path;
};

BOOL SetSignaled(HANDLE event, bool signaled) {
  auto* object = IsRealHandle(event) ? dynamic_cast<EventObject*>(event) : nullptr;
  if (object == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  auto& monitor = WaitMonitor();
  std::lock_guard lock(monitor.mutex);
  object->signaled = signaled;
  if (signaled) monitor.Notify();
  return TRUE;
}

}  // namespace

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR name) {
  try {
    if (name == nullptr || *name == '\0') {
      SetLastError(ERROR_SUCCESS);
      return new EventObject(manualReset != FALSE, initialState != FALSE);
    }
    bool created = false;
    // An event that exists keeps its own reset mode and state.
    EventObject* event = FindOrCreateNamed<EventObject>(name, created, [&](const std::string& path) {
      return new EventObject(manualReset != FALSE, initialState != FALSE, path);
    });
    if (event != nullptr) SetLastError(created ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS);
    return event;
  } catch (...) {
    SetLastErrorOfNamedObjectFailure();
    return nullptr;
  }
}

BOOL SetEvent(HANDLE event) { return SetSignaled(event, true); }
BOOL ResetEvent(HANDLE event) { return SetSignaled(event, false); }

}  // namespace win
