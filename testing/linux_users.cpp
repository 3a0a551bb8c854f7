#include "testing/linux_users.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "testing/raster.h"

namespace testing_support {

namespace {

// What the accounts of the tests say of themselves.
constexpr const char* kComment = "Tovik Sparlo test";

}  // namespace

std::string LinuxUsers::Name(char letter) { return "sparlo" + std::to_string(::getpid()) + letter; }

LinuxUsers::LinuxUsers(int count, char first) {
  if (::geteuid() != 0) {
    why_ = "real Linux users are made with useradd, which needs root";
    return;
  }
  std::string pattern = "/tmp/sparlo-homes-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr || ::chmod(pattern.c_str(), 0755) != 0) {
    why_ = "cannot make a folder for the users' homes";
    return;
  }
  homes_ = pattern;
  for (int i = 0; i < count; ++i) {
    const std::string name = Name(static_cast<char>(first + i)), home = homes_ + "/" + name;
    // An account of this name is a test's whose process had this id and
    // was killed before it could remove it: this process has the id now.
    if (const passwd* left = ::getpwnam(name.c_str()); left != nullptr && left->pw_gecos != nullptr &&
                                                       std::string(left->pw_gecos) == kComment)
      RunProgram({"userdel", name});
    if (RunProgram({"useradd", "--no-create-home", "--home-dir", home, "--no-user-group", "--shell",
                    "/usr/sbin/nologin", "--comment", kComment, name}) != 0) {
      why_ = "useradd " + name + " failed";
      return;
    }
    auto account = platform::LookUpAccount(name.c_str());
    if (!account) {
      RunProgram({"userdel", name});
      why_ = "the new user " + name + " is not found";
      return;
    }
    accounts_.push_back(*account);
    if (::mkdir(home.c_str(), 0700) != 0 || ::chown(home.c_str(), account->uid, account->gid) != 0) {
      why_ = "cannot make the home folder " + home;
      return;
    }
  }
}

LinuxUsers::~LinuxUsers() {
  for (const auto& account : accounts_) RunProgram({"userdel", account.name});
  std::error_code error;
  if (!homes_.empty()) std::filesystem::remove_all(homes_, error);
}

int RunAs(const platform::LinuxAccount& account, const std::vector<std::string>& argv,
          const std::vector<std::string>& environment, const std::string& output) {
  std::vector<char*> args, env;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const auto& e : environment) env.push_back(const_cast<char*>(e.c_str()));
  env.push_back(nullptr);
  const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    std::string why;
    ::dup2(out, 1);
    ::dup2(out, 2);
    if (!platform::BecomeAccount(account, why) || ::chdir("/") != 0) _exit(125);
    ::execvpe(args[0], args.data(), env.data());
    _exit(127);
  }
  ::close(out);
  if (child < 0) return -1;
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace testing_support
