// Linux accounts for the programs that start work for another user: the CUPS
// backend, `spool` run by root, and the platform's own checks. Header-only,
// so that the backend, which links nothing of ours, uses the same rules.
#pragma once
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The print service's account: print jobs that must not run as their user
// (root's, or a user's without an account here) run as it.
constexpr const char* kPrintServiceAccount = "lp";

struct LinuxAccount {
  uid_t uid = 0;
  gid_t gid = 0;
  std::string name;
  std::string home;
};

inline std::optional<LinuxAccount> LookUpAccount(const char* name) {
  std::vector<char> buffer(16384);
  passwd entry{}, *found = nullptr;
  if (name == nullptr || *name == '\0' || ::getpwnam_r(name, &entry, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr)
    return std::nullopt;
  return LinuxAccount{found->pw_uid, found->pw_gid, found->pw_name, found->pw_dir ? found->pw_dir : "/"};
}

inline std::optional<LinuxAccount> LookUpAccount(uid_t uid) {
  std::vector<char> buffer(16384);
  passwd entry{}, *found = nullptr;
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) return std::nullopt;
  return LinuxAccount{found->pw_uid, found->pw_gid, found->pw_name, found->pw_dir ? found->pw_dir : "/"};
}

// Gives up root for good and becomes `account` (its groups, group and user;
// HOME, USER and LOGNAME follow). False with the reason when that fails or
// root could be had back.
inline bool BecomeAccount(const LinuxAccount& account, std::string& why) {
  if (::initgroups(account.name.c_str(), account.gid) != 0 || ::setgid(account.gid) != 0 ||
      ::setuid(account.uid) != 0 || (account.uid != 0 && ::setuid(0) == 0)) {
    why = "cannot run as " + account.name + ": " + std::strerror(errno);
    return false;
  }
  ::setenv("HOME", account.home.c_str(), 1);
  ::setenv("USER", account.name.c_str(), 1);
  ::setenv("LOGNAME", account.name.c_str(), 1);
  return true;
}

}  // namespace platform
