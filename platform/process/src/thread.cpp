// Threads: CreateThread on std::thread, a waitable thread object with its
// exit code, and the thread ids of this platform (the kernel's thread ids).
#include <unistd.h>

#include <future>
#include <memory>
#include <thread>

#include "kernel_object.h"
#include "platform/errors.h"
#include "platform/process.h"
#include "process_object.h"
#include "sync_mutex.h"

namespace win {
namespace {

struct ThreadState {
  bool ended = false;  // guarded by WaitMonitor().mutex
  DWORD exitCode = 0;
};

struct ThreadObject : KernelObject {
  explicit ThreadObject(std::shared_ptr<ThreadState> s) : state(std::move(s)) {}
  bool IsWaitable() const override { return true; }
  bool IsSignaled() override { return state->ended; }
  std::shared_ptr<ThreadState> state;
};

// An exception must not leave a thread routine; one that does ends the
// thread with this code (the code Windows reports for a C++ exception).
constexpr DWORD kUncaughtExceptionCode = 0xE06D7363;

void RunThread(std::shared_ptr<ThreadState> state, LPTHREAD_START_ROUTINE start, LPVOID parameter,
               std::promise<DWORD> started) {
  started.set_value(GetCurrentThreadId());
  DWORD exitCode;
  try {
    exitCode = start(parameter);
  } catch (...) {
    exitCode = kUncaughtExceptionCode;
  }
  // The thread's mutexes are abandoned before anyone can see it ended.
  AbandonMutexesOfThisThread();
  auto& monitor = WaitMonitor();
  std::lock_guard lock(monitor.mutex);
  state->exitCode = exitCode;
  state->ended = true;
  monitor.Notify();
}

}  // namespace

DWORD GetCurrentThreadId() {
  thread_local const DWORD id = static_cast<DWORD>(gettid());
  return id;
}

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD,
                    LPDWORD threadId) {
  if (start == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  try {
    auto state = std::make_shared<ThreadState>();
    auto object = std::make_unique<ThreadObject>(state);
    std::promise<DWORD> started;
    auto id = started.get_future();
    std::thread(RunThread, state, start, parameter, std::move(started)).detach();
    DWORD newId = id.get();
    if (threadId != nullptr) *threadId = newId;
    return object.release();
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode) {
  if (exitCode == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The thread handle of CreateProcessA stands for the child's main thread.
  if (auto* process = IsRealHandle(thread) ? dynamic_cast<ProcessObject*>(thread) : nullptr) {
    *exitCode = ExitCodeOf(*process);
    return TRUE;
  }
  auto* object = IsRealHandle(thread) ? dynamic_cast<ThreadObject*>(thread) : nullptr;
  if (object == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard lock(WaitMonitor().mutex);
  *exitCode = object->state->ended ? object->state->exitCode : STILL_ACTIVE;
  return TRUE;
}

}  // namespace win
