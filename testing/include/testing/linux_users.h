// Real Linux accounts for the tests of a machine root shared by several
// users: made with useradd when the test runs as root and removed when the
// object goes; elsewhere nothing is made and the test skips with `Why()`.
#pragma once
#include <string>
#include <vector>

#include "platform/linux_account.h"

namespace testing_support {

class LinuxUsers {
 public:
  // `count` accounts without login, named after this process and lettered
  // from `first` on (see Name), each with a home folder of its own (mode
  // 0700) in a temporary folder.
  explicit LinuxUsers(int count, char first = 'a');
  ~LinuxUsers();
  LinuxUsers(const LinuxUsers&) = delete;
  LinuxUsers& operator=(const LinuxUsers&) = delete;

  // The name the account of that letter gets: a name to use before it exists.
  static std::string Name(char letter);

  bool Made() const { return why_.empty(); }
  const std::string& Why() const { return why_; }
  const platform::LinuxAccount& operator[](std::size_t i) const { return accounts_[i]; }

 private:
  std::vector<platform::LinuxAccount> accounts_;
  std::string homes_;
  std::string why_;
};

// Runs a program as `account` with exactly the environment given (NAME=value
// entries), standard output and error into `output`; its exit status.
int RunAs(const platform::LinuxAccount& account, const std::vector<std::string>& argv,
          const std::vector<std::string>& environment, const std::string& output = "/dev/null");

}  // namespace testing_support
