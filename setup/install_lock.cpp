#include "install_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/machine_root.h"
#include "platform/regular_file.h"

namespace setup {

namespace {

// Whether `path` still names the file open as `fd`: an uninstallation that
// held the lock may have removed it, and a new file taken its name.
bool StillNames(const std::string& path, int fd) {
  struct stat open {}, named {};
  return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

}  // namespace

std::string InstallLockPath(const std::string& root) { return root + "/sync/install.lock"; }

int OpenInstallLockFile(const std::string& root) {
  const std::string path = InstallLockPath(root);
  if (!platform::MakeFolders(root + "/sync"))
    throw std::runtime_error("cannot create " + root + "/sync: " + std::strerror(errno));
  const int fd = platform::OpenRegularFile(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW, 0600);
  if (fd < 0) throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
  // The caller's, or the machine root's owner's, and nobody else's to open.
  struct stat st {}, folder {};
  const bool owners = ::fstat(fd, &st) == 0 && ::stat(root.c_str(), &folder) == 0 &&
                      (st.st_uid == ::geteuid() || st.st_uid == folder.st_uid) && (st.st_mode & 077) == 0;
  if (!owners) {
    ::close(fd);
    throw std::runtime_error(path + " is not the installation's own (another user may open it): remove it, "
                             "then install again");
  }
  return fd;
}

InstallLock::InstallLock(const std::string& root, const std::function<int()>& open, std::chrono::milliseconds longest,
                         const std::function<void()>& waiting) {
  const std::string path = InstallLockPath(root);
  const auto deadline = std::chrono::steady_clock::now() + longest;
  auto pause = std::chrono::milliseconds(5);
  for (;;) {
    if (fd_ < 0) fd_ = open();
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
      if (StillNames(path, fd_)) return;
      ::close(fd_);  // taken on a file that is gone: the next one is the lock now
      fd_ = -1;
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) {
      const int error = errno;
      ::close(fd_);
      throw std::runtime_error("cannot lock " + path + ": " + std::strerror(error));
    }
    if (!waited_ && waiting) waiting();
    waited_ = true;
    if (std::chrono::steady_clock::now() >= deadline) {
      ::close(fd_);
      throw InstallLockBusy("another installation of Tovik Sparlo into " + root + " still runs");
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(200));
  }
}

InstallLock::~InstallLock() { ::close(fd_); }

}  // namespace setup
