// The kernel object behind process handles (CreateProcessA, OpenProcess).
#pragma once
#include <sys/types.h>

#include <memory>

#include "kernel_object.h"

namespace win {

// What the handles of one process know of it. Every field after pid is
// guarded by WaitMonitor().mutex.
struct ProcessState {
  ~ProcessState();
  pid_t pid = 0;
  // A child of ours is reaped by a thread of its own, which signals its end.
  // Any other process is watched through a pid descriptor, polled.
  bool child = false;
  int pidDescriptor = -1;
  bool ended = false;
  DWORD exitCode = 0;
  int signal = 0;  // the signal that killed a child that ended by one
  bool terminated = false;  // TerminateProcess sent the kill; its code wins
  DWORD terminationCode = 0;
};

struct ProcessObject : KernelObject {
  explicit ProcessObject(std::shared_ptr<ProcessState> s) : state(std::move(s)) {}
  bool IsWaitable() const override { return true; }
  bool IsSignaled() override;
  unsigned PollInterval() const override { return state->child ? 0 : 50; }
  std::shared_ptr<ProcessState> state;
};

// The process object behind a handle, or null.
ProcessObject* AsProcess(HANDLE h);

// The exit code as GetExitCodeProcess gives it (STILL_ACTIVE while running).
DWORD ExitCodeOf(ProcessObject& process);

// Takes charge of a child just started: registers it for OpenProcess and
// starts the thread that reaps it. Returns its process handle; throws when
// no thread can be started (the child is then killed and reaped).
HANDLE AdoptChild(pid_t pid);

}  // namespace win
