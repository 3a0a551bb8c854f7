// A program a test starts and leaves running while it looks at it: signals
// go to its own process id only, and one still running when the object goes
// is killed and reaped.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "testing/patience.h"

namespace testing_support {

class RunningProgram {
 public:
  // argv without a shell; standard output and error go to outputFile when given.
  explicit RunningProgram(const std::vector<std::string>& argv, const std::string& outputFile = "");
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  bool Started() const { return pid_ > 1; }
  int Pid() const { return pid_; }
  void Signal(int signal);
  // Waits while the program runs until ready() holds; false when it ended
  // first (or the patience ran out: a safety net only).
  bool WaitUntil(const std::function<bool()>& ready);
  // Its exit status (128 + the signal when one ended it), or nothing while
  // it still runs after `seconds` (by default the patience, a safety net).
  std::optional<int> WaitForExit(int seconds = kPatienceMilliseconds / 1000);

 private:
  // Waits up to `milliseconds` (-1: for ever) for the end and collects it.
  bool Reap(int milliseconds);
  int pid_ = -1;
  int pidfd_ = -1;
  std::optional<int> status_;
};

}  // namespace testing_support
