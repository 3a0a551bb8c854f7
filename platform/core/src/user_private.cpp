#include "user_private.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/errors.h"
#include "platform/linux_account.h"
#include "platform/machine_root.h"

namespace platform {

namespace {

// Root makes a user's things for the user's own account (when there is one).
void GiveToUser(const std::string& path, const std::string& user) {
  if (::geteuid() != 0) return;
  if (auto account = LookUpAccount(user.c_str()); account && account->uid != 0)
    if (::lchown(path.c_str(), account->uid, account->gid) != 0) return;
}

// The item must be this process's (any is root's) and of the right kind;
// one of ours is made private when it was not.
win::DWORD Check(const std::string& path, bool folder) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return win::SetLastErrorFromErrno(errno);
  if (folder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode)) return win::ERROR_ACCESS_DENIED;
  const uid_t self = ::geteuid();
  if (self != 0 && st.st_uid != self) return win::ERROR_ACCESS_DENIED;
  if (st.st_uid == self && (st.st_mode & 077) != 0 && ::chmod(path.c_str(), st.st_mode & 0700) != 0)
    return win::SetLastErrorFromErrno(errno);
  return win::ERROR_SUCCESS;
}

}  // namespace

win::DWORD MakeUserFolder(const std::string& path, const std::string& user) {
  const auto slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0) MakeFolders(path.substr(0, slash));
  if (::mkdir(path.c_str(), 0700) == 0)
    GiveToUser(path, user);
  else if (errno != EEXIST)
    return win::SetLastErrorFromErrno(errno);
  return Check(path, true);
}

win::DWORD MakeUserFile(const std::string& path, const std::string& user) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd >= 0) {
    ::close(fd);
    GiveToUser(path, user);
  } else if (errno != EEXIST) {
    return win::SetLastErrorFromErrno(errno);
  }
  return Check(path, false);
}

}  // namespace platform
