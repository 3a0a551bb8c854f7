// One installation at a time into a machine root: sparlo-install and
// sparlo-install --uninstall started together run one after the other. The
// lock is a file of the machine root's owner that nobody else may open
// (mode 0600, in the machine root's own folder "sync", not in the shared
// "sync/global"), so no other user can hold it and stop the owner's (in the
// installation for every user, root's) installation.
#pragma once
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>

namespace setup {

// How long an installation waits for another one before it gives up.
inline constexpr std::chrono::minutes kLongestInstallWait{2};

// <root>/sync/install.lock
std::string InstallLockPath(const std::string& root);

// Opens the lock file of the installations into `root`, made when missing
// (with its folder): a descriptor of a regular file of the caller's or the
// machine root's owner's that nobody else may open. Throws
// std::runtime_error with the reason.
int OpenInstallLockFile(const std::string& root);

// Another installation held the lock for all of the wait.
class InstallLockBusy : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class InstallLock {
 public:
  // Takes the lock of the installations into `root` on the file that `open`
  // opens (OpenInstallLockFile, as the machine root's owner; again when an
  // installation removed it meanwhile, with the machine root). When another
  // installation holds it, `waiting` is called once and the lock is waited
  // for `longest` at most; throws InstallLockBusy then, std::runtime_error
  // when the file cannot be had.
  InstallLock(const std::string& root, const std::function<int()>& open, std::chrono::milliseconds longest,
              const std::function<void()>& waiting);
  ~InstallLock();
  InstallLock(const InstallLock&) = delete;
  InstallLock& operator=(const InstallLock&) = delete;

  // Whether another installation held it first.
  bool Waited() const { return waited_; }

 private:
  int fd_ = -1;
  bool waited_ = false;
};

}  // namespace setup
