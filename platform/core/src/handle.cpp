/*
 * Gives handles a shared reference count and implements waiting on them. AddReference and
 * DuplicateHandleSameProcess add a reference, and CloseHandle drops one, deleting the object when
 * the last is gone. WaitForMultipleObjects checks and acquires objects while holding the one mutex
 * from WaitMonitor. Between checks it sleeps on that monitor's condition variable until it is
 * notified, the timeout passes or the shortest poll interval of the objects runs out.
 */
#include "platform/handle.h"

#include <chrono>
#include <thread>
#include <vector>

#include "kernel_object.h"
#include "platform/errors.h"

namespace win {

WaitMonitorState& WaitMonitor() {
  static WaitMonitorState* state = new WaitMonitorState;  // never destroyed: threads may wait at exit
  return *state;
}

// Pseudo and invalid handles pass through unchanged and uncounted.
HANDLE AddReference(HANDLE h) {
  if (IsRealHandle(h)) h->references.fetch_add(1);
  return h;
}

BOOL CloseHandle(HANDLE h) {
  if (!IsRealHandle(h)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // fetch_sub returns the count before the decrement, so 1 means this was the last reference.
  if (h->references.fetch_sub(1) == 1) delete h;
  return TRUE;
}

HANDLE DuplicateHandleSameProcess(HANDLE h) {
  if (!IsRealHandle(h)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return AddReference(h);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || handles == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  // The smallest nonzero PollInterval of the objects; 0 means no object asks to be polled.
  unsigned poll = 0;
  for (DWORD i = 0; i < count; ++i) {
    if (!IsRealHandle(handles[i]) || !handles[i]->IsWaitable()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    unsigned p = handles[i]->PollInterval();
    if (p != 0 && (poll == 0 || p < poll)) poll = p;
  }
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  // Checks the objects; on success takes them and returns the wait result.
  auto satisfied = [&](DWORD& result) {
    if (waitAll) {
      for (DWORD i = 0; i < count; ++i) {
        if (!handles[i]->IsSignaled()) {
          // A later object is not signaled, so the earlier ones that passed IsSignaled are
          // released with Unclaim before giving up.
          for (DWORD j = 0; j < i; ++j) handles[j]->Unclaim();
          return false;
        }
      }
      bool abandoned = false;
      // Every object is acquired, and any abandoned one makes the whole result WAIT_ABANDONED.
      for (DWORD i = 0; i < count; ++i) abandoned |= handles[i]->Acquire();
      result = abandoned ? WAIT_ABANDONED : WAIT_OBJECT_0;
      return true;
    }
    for (DWORD i = 0; i < count; ++i) {
      if (handles[i]->IsSignaled()) {
        // The first signaled object wins. Example: index 2 gives WAIT_OBJECT_0 + 2, or
        // WAIT_ABANDONED + 2 if it was abandoned.
        result = (handles[i]->Acquire() ? WAIT_ABANDONED : WAIT_OBJECT_0) + i;
        return true;
      }
    }
    return false;
  };
  auto& monitor = WaitMonitor();
  // The lock is held for every check and acquisition, and is released only while waiting on
  // changed.
  std::unique_lock lock(monitor.mutex);
  DWORD result = WAIT_TIMEOUT;
  for (;;) {
    if (satisfied(result)) return result;
    // A zero timeout checks the objects once and returns WAIT_TIMEOUT if none is ready.
    if (milliseconds != INFINITE && Clock::now() >= deadline) return WAIT_TIMEOUT;
    auto until = milliseconds == INFINITE ? Clock::time_point::max() : deadline;
    // Wakes at least every poll milliseconds to recheck, even if changed is never notified.
    if (poll != 0) until = std::min(until, Clock::now() + std::chrono::milliseconds(poll));
    if (until == Clock::time_point::max())
      monitor.changed.wait(lock);
    else
      monitor.changed.wait_until(lock, until);
  }
}

DWORD WaitForSingleObject(HANDLE h, DWORD milliseconds) { return WaitForMultipleObjects(1, &h, FALSE, milliseconds); }

void Sleep(DWORD milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

DWORD GetTickCount() {
  using namespace std::chrono;
  // Milliseconds of the steady clock, cut to 32 bits, so the count wraps after 2^32 ms.
  return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace win
