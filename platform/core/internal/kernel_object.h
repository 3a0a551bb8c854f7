// The common base of every object a HANDLE can stand for. Waits use one
// process-wide monitor: an object changes its signalled state only while
// holding WaitMonitor().mutex and then calls WaitMonitor().Notify().
#pragma once
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "platform/types.h"

namespace win {

struct KernelObject {
  KernelObject() = default;
  KernelObject(const KernelObject&) = delete;
  KernelObject& operator=(const KernelObject&) = delete;
  virtual ~KernelObject() = default;

  // Only objects that can be waited for override these. Both are called with
  // the monitor's mutex held.
  virtual bool IsWaitable() const { return false; }
  virtual bool IsSignaled() { return false; }
  // Called once a wait is satisfied by this object: an auto-reset event
  // resets, a mutex becomes owned. Returns true when the mutex was abandoned.
  virtual bool Acquire() { return false; }
  // Called when IsSignaled answered yes but a wait for all objects is not
  // satisfied yet: a named mutex gives back the lock it took to answer.
  virtual void Unclaim() {}
  // Objects whose state changes outside the process (named mutexes) are
  // polled; the monitor then wakes waiters at this interval (ms), 0 = never.
  virtual unsigned PollInterval() const { return 0; }

  std::atomic<int> references{1};
};

struct WaitMonitorState {
  std::mutex mutex;
  std::condition_variable changed;
  void Notify() { changed.notify_all(); }
};
WaitMonitorState& WaitMonitor();

// Valid, non-pseudo handle?
inline bool IsRealHandle(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }

// Adds a reference (for a handle that lives in two places).
HANDLE AddReference(HANDLE h);

}  // namespace win
