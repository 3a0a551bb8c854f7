// Mutexes: ownership, recursion, release and abandonment, and the unnamed
// and named CreateMutexA, OpenMutexA and ReleaseMutex.
#include "sync_mutex.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/errors.h"
#include "platform/handle.h"
#include "platform/process.h"
#include "platform/sync.h"
#include "sync_named.h"

namespace win {
namespace {

// The mutexes the calling thread owns; each holds a reference, so that a
// mutex whose handles are all closed still exists until its owner lets go.
struct OwnedMutexes {
  ~OwnedMutexes() { AbandonMutexesOfThisThread(); }
  std::vector<MutexObject*> mutexes;
};
thread_local OwnedMutexes ownedByThisThread;

}  // namespace

bool MutexObject::IsSignaled() {
  const DWORD caller = GetCurrentThreadId();
  if (owner == caller) return true;
  return owner == 0 && ClaimShared();
}

bool MutexObject::Acquire() {
  const DWORD caller = GetCurrentThreadId();
  if (owner == caller) {
    ++count;
    return false;
  }
  owner = caller;
  count = 1;
  ownedByThisThread.mutexes.push_back(this);
  AddReference(this);
  return TakeOver();
}

bool MutexObject::TakeOver() { return std::exchange(abandoned, false); }

void MutexObject::GiveBack(bool wasAbandoned) { abandoned = wasAbandoned; }

bool MutexObject::Release() {
  auto& monitor = WaitMonitor();
  {
    std::lock_guard lock(monitor.mutex);
    if (owner != GetCurrentThreadId()) {
      SetLastError(ERROR_NOT_OWNER);
      return false;
    }
    if (--count > 0) return true;
    owner = 0;
    GiveBack(false);
    auto& list = ownedByThisThread.mutexes;
    list.erase(std::find(list.begin(), list.end(), this));
    monitor.Notify();
  }
  CloseHandle(this);  // the owner's reference
  return true;
}

void MutexObject::Abandon() {
  owner = 0;
  count = 0;
  GiveBack(true);
}

void AbandonMutexesOfThisThread() {
  auto& monitor = WaitMonitor();
  std::vector<MutexObject*> mutexes;
  {
    std::lock_guard lock(monitor.mutex);
    mutexes.swap(ownedByThisThread.mutexes);
    for (MutexObject* mutex : mutexes) mutex->Abandon();
    if (!mutexes.empty()) monitor.Notify();
  }
  for (MutexObject* mutex : mutexes) CloseHandle(mutex);
}

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCSTR name) {
  try {
    bool created = true;
    MutexObject* mutex;
    if (name != nullptr && *name != '\0') {
      mutex = CreateNamedMutex(name, created);
      if (mutex == nullptr) return nullptr;
    } else {
      mutex = new MutexObject;
    }
    // Ownership is only given to the thread that created the mutex.
    if (initialOwner && created) {
      std::lock_guard lock(WaitMonitor().mutex);
      if (mutex->IsSignaled()) mutex->Acquire();
    }
    SetLastError(created ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS);
    return mutex;
  } catch (...) {
    SetLastErrorOfNamedObjectFailure();
    return nullptr;
  }
}

HANDLE OpenMutexA(DWORD, BOOL, LPCSTR name) {
  if (name == nullptr || *name == '\0') {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  try {
    return OpenNamedMutex(name);
  } catch (...) {
    SetLastErrorOfNamedObjectFailure();
    return nullptr;
  }
}

BOOL ReleaseMutex(HANDLE mutex) {
  auto* object = IsRealHandle(mutex) ? dynamic_cast<MutexObject*>(mutex) : nullptr;
  if (object == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return object->Release() ? TRUE : FALSE;
}

}  // namespace win
