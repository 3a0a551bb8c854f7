#include "testing/running_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testing_support {

RunningProgram::RunningProgram(const std::vector<std::string>& argv, const std::string& outputFile) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!outputFile.empty()) {
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  pid_t pid = 0;
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) {
    pid_ = pid;
    pidfd_ = int(syscall(SYS_pidfd_open, pid, 0));  // its end can be polled
  }
  posix_spawn_file_actions_destroy(&actions);
}

RunningProgram::~RunningProgram() {
  if (Started() && !status_) {
    ::kill(pid_, SIGKILL);
    Reap(-1);
  }
  if (pidfd_ >= 0) close(pidfd_);
}

void RunningProgram::Signal(int signal) {
  if (Started() && !status_) ::kill(pid_, signal);
}

bool RunningProgram::Reap(int milliseconds) {
  if (status_) return true;
  if (!Started()) return false;
  int flags = 0;
  if (milliseconds >= 0 && pidfd_ >= 0) {
    pollfd end{pidfd_, POLLIN, 0};
    if (poll(&end, 1, milliseconds) <= 0) return false;
  } else if (milliseconds >= 0) {
    flags = WNOHANG;  // without a process descriptor: only a look
  }
  int status = 0;
  if (waitpid(pid_, &status, flags) != pid_) return false;
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return true;
}

// What the test waits for (a file, a window) is looked at between waits of
// 10 ms for the program's end.
bool RunningProgram::WaitUntil(const std::function<bool()>& ready) {
  bool ended = false;
  const bool met =
      testing_support::WaitUntil([&] { return ready() || (ended = Reap(10)); }, std::chrono::milliseconds(0));
  return met && !ended;
}

std::optional<int> RunningProgram::WaitForExit(int seconds) {
  Reap(seconds * 1000);
  return status_;
}

}  // namespace testing_support
