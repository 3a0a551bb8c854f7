// A long-lived program a test talks to line by line: each command line on
// its standard input gets one answer line on its standard output.
#pragma once
#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/linux_account.h"

namespace testing_support {

class TalkingProgram {
 public:
  // argv without a shell, this process's environment; as `account` when given
  // (then with exactly `environment`).
  explicit TalkingProgram(const std::vector<std::string>& argv, const platform::LinuxAccount* account = nullptr,
                          const std::vector<std::string>& environment = {});
  ~TalkingProgram();
  TalkingProgram(const TalkingProgram&) = delete;
  TalkingProgram& operator=(const TalkingProgram&) = delete;

  pid_t Pid() const { return pid_; }
  // Its answer to one command; empty once it has ended.
  std::string Ask(const std::string& command);
  // Closes its input and collects its exit status (128 + a signal).
  int End();

 private:
  pid_t pid_ = -1;
  FILE* commands_ = nullptr;
  FILE* answers_ = nullptr;
};

}  // namespace testing_support
