// Process handles: the end of a process, its exit code, termination, and
// handles to processes by id.
#include "process_object.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <thread>

#include "platform/errors.h"
#include "platform/handle.h"
#include "platform/process.h"

namespace win {
namespace {

// Our children by pid, so that OpenProcess on one of them shares its state.
struct ChildTable {
  std::mutex mutex;
  std::map<pid_t, std::weak_ptr<ProcessState>> children;
};
ChildTable& Children() {
  static auto* table = new ChildTable;  // never destroyed: reapers may finish during exit
  return *table;
}

// Called with the monitor's mutex held, once the child has been reaped.
void RecordEnd(ProcessState& state, int status) {
  if (WIFEXITED(status)) {
    state.exitCode = static_cast<DWORD>(WEXITSTATUS(status));
  } else if (state.terminated) {
    state.exitCode = state.terminationCode;
  } else {
    // Killed by a signal nobody here sent: a failure, as the shell reports it.
    state.exitCode = WIFSIGNALED(status) ? 128 + static_cast<DWORD>(WTERMSIG(status)) : 1;
  }
  state.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  state.ended = true;
}

void Reap(std::shared_ptr<ProcessState> state) {
  // Wait for the end without reaping, so that the pid stays ours (and safe to
  // signal) until the state says ended, under the monitor's mutex.
  siginfo_t info{};
  int waited;
  while ((waited = waitid(P_PID, static_cast<id_t>(state->pid), &info, WEXITED | WNOWAIT)) != 0 && errno == EINTR) {
  }
  auto& monitor = WaitMonitor();
  {
    std::lock_guard lock(monitor.mutex);
    int status = 0;
    pid_t reaped;
    while ((reaped = waitpid(state->pid, &status, 0)) < 0 && errno == EINTR) {
    }
    // Reaped by someone else (SIGCHLD ignored): the code is lost.
    if (reaped != state->pid) status = 0;
    RecordEnd(*state, status);
    monitor.Notify();
  }
  std::lock_guard lock(Children().mutex);
  auto it = Children().children.find(state->pid);
  if (it != Children().children.end() && it->second.lock() == state) Children().children.erase(it);
}

int OpenPidDescriptor(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

// Polls a process that is not our child (monitor's mutex held).
void CheckForeignEnd(ProcessState& state) {
  if (state.ended || state.child || state.pidDescriptor < 0) return;
  pollfd entry{state.pidDescriptor, POLLIN, 0};
  if (poll(&entry, 1, 0) == 1) {
    // Its exit status belongs to its parent; only our own termination code is known.
    state.exitCode = state.terminated ? state.terminationCode : 0;
    state.ended = true;
  }
}

}  // namespace

ProcessState::~ProcessState() {
  if (pidDescriptor >= 0) close(pidDescriptor);
}

bool ProcessObject::IsSignaled() {
  CheckForeignEnd(*state);
  return state->ended;
}

ProcessObject* AsProcess(HANDLE h) {
  auto* process = IsRealHandle(h) ? dynamic_cast<ProcessObject*>(h) : nullptr;
  if (process == nullptr) SetLastError(ERROR_INVALID_HANDLE);
  return process;
}

DWORD ExitCodeOf(ProcessObject& process) {
  std::lock_guard lock(WaitMonitor().mutex);
  CheckForeignEnd(*process.state);
  return process.state->ended ? process.state->exitCode : STILL_ACTIVE;
}

HANDLE AdoptChild(pid_t pid) {
  auto state = std::make_shared<ProcessState>();
  state->pid = pid;
  state->child = true;
  {
    std::lock_guard lock(Children().mutex);
    Children().children[pid] = state;
  }
  try {
    std::thread(Reap, state).detach();
  } catch (...) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    std::lock_guard lock(Children().mutex);
    Children().children.erase(pid);
    throw;
  }
  return new ProcessObject(state);
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode) {
  if (exitCode == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (process == GetCurrentProcess()) {
    *exitCode = STILL_ACTIVE;
    return TRUE;
  }
  ProcessObject* object = AsProcess(process);
  if (object == nullptr) return FALSE;
  *exitCode = ExitCodeOf(*object);
  return TRUE;
}

BOOL TerminateProcess(HANDLE process, UINT exitCode) {
  if (process == GetCurrentProcess()) ExitProcess(exitCode);
  ProcessObject* object = AsProcess(process);
  if (object == nullptr) return FALSE;
  ProcessState& state = *object->state;
  std::lock_guard lock(WaitMonitor().mutex);
  CheckForeignEnd(state);
  if (state.ended) {
    SetLastError(ERROR_ACCESS_DENIED);  // as Windows answers for a process that has ended
    return FALSE;
  }
  int sent = state.child ? kill(state.pid, SIGKILL)
                         : static_cast<int>(syscall(SYS_pidfd_send_signal, state.pidDescriptor, SIGKILL, nullptr, 0));
  if (sent != 0) {
    SetLastErrorFromErrno(errno);
    return FALSE;
  }
  state.terminated = true;
  state.terminationCode = exitCode;
  return TRUE;
}

HANDLE OpenProcess(DWORD, BOOL, DWORD processId) {
  auto pid = static_cast<pid_t>(processId);
  if (pid <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  {
    std::lock_guard lock(Children().mutex);
    auto it = Children().children.find(pid);
    if (it != Children().children.end())
      if (auto state = it->second.lock()) return new ProcessObject(state);
  }
  int descriptor = OpenPidDescriptor(pid);
  if (descriptor < 0) {
    SetLastErrorFromErrno(errno);  // no such process: ERROR_INVALID_PARAMETER, as on Windows
    return nullptr;
  }
  auto state = std::make_shared<ProcessState>();
  state->pid = pid;
  state->pidDescriptor = descriptor;
  return new ProcessObject(state);
}

DWORD WaitForInputIdle(HANDLE process, DWORD) {
  // Console programs have no input queue to wait for: a process is idle as
  // soon as it runs.
  if (process != GetCurrentProcess() && AsProcess(process) == nullptr) return WAIT_FAILED;
  return 0;
}

}  // namespace win

namespace platform {

int EndingSignal(win::HANDLE process) {
  win::ProcessObject* object = win::AsProcess(process);
  if (object == nullptr) return 0;
  std::lock_guard lock(win::WaitMonitor().mutex);
  return object->state->ended ? object->state->signal : 0;
}

bool EndedBySignal(win::HANDLE process) { return EndingSignal(process) != 0; }

}  // namespace platform
