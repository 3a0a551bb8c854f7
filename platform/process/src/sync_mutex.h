// The kernel object behind mutex handles, unnamed and named.
#pragma once
#include "kernel_object.h"

namespace win {

// Windows' mutex: owned by one thread, taken again by its owner without
// blocking (counted), released as often as taken; a thread that ends while
// owning it abandons it, and the next owner's wait reports WAIT_ABANDONED.
// The fields and hooks are guarded by WaitMonitor().mutex.
struct MutexObject : KernelObject {
  bool IsWaitable() const override { return true; }
  bool IsSignaled() override;
  bool Acquire() override;

  // ReleaseMutex; false with ERROR_NOT_OWNER when the caller does not own it.
  bool Release();
  // The owning thread has ended.
  void Abandon();

 protected:
  bool Owned() const { return owner != 0; }
  // Claims the mutex against other processes (named mutexes); true when free.
  virtual bool ClaimShared() { return true; }
  // The calling thread becomes the owner; true when the mutex was abandoned.
  virtual bool TakeOver();
  // Ownership ends, released or abandoned.
  virtual void GiveBack(bool abandoned);

 private:
  DWORD owner = 0;  // thread id, 0 = free
  unsigned count = 0;
  bool abandoned = false;
};

// Abandons every mutex the calling thread still owns (at its end).
void AbandonMutexesOfThisThread();

}  // namespace win
