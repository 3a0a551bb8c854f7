/*
 * Opens files that several users share, or that only root owns. OpenSharedFile creates a regular
 * file without following a final link. OpenRootsOwnFile accepts only a singly linked, root-owned,
 * mode 0600 regular file. Anything else at the name is removed and a fresh file is made, with a
 * retry when the name changes between checks.
 */
#include "shared_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/regular_file.h"

namespace platform {

int OpenSharedFile(const std::string& path, int flags, mode_t mode) {
  const int fd = OpenRegularFile(path.c_str(), flags | O_CREAT | O_NOFOLLOW, mode);
  struct stat st {};
  // Only the owner may fchmod, so a file another user made keeps its mode. For a file this process
  // made, it also undoes the umask.
  if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 07777) != mode)
    ::fchmod(fd, mode);
  return fd;
}

bool InFolderEveryUserWrites(const std::string& path) {
  const auto slash = path.find_last_of('/');
  // For "tmp/x" the folder is "tmp", for "/x" it is "/", and for "x" it is ".".
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  struct stat st {};
  // With both bits set, any user can create names in the folder but only remove their own.
  return ::stat(folder.c_str(), &st) == 0 && (st.st_mode & S_ISVTX) != 0 && (st.st_mode & S_IWOTH) != 0;
}

int OpenRootsOwnFile(const std::string& path, int flags, bool make) {
  const auto rootsOwn = [](const struct stat& st) {
    return S_ISREG(st.st_mode) && st.st_uid == 0 && st.st_nlink == 1 && (st.st_mode & 07777) == 0600;
  };
  // Another process may take the name in between: a few rounds.
  for (int round = 0; round < 3; ++round) {
    struct stat seen {};
    // Any lstat error other than ENOENT counts as something being there, so it is removed rather
    // than used.
    const bool there = ::lstat(path.c_str(), &seen) == 0 || errno != ENOENT;
    if (there && rootsOwn(seen)) {
      const int fd = OpenRegularFile(path.c_str(), flags | O_NOFOLLOW);
      struct stat st {};
      // Device and inode must match the lstat result, and the opened file must still pass the
      // test. A name swapped between the two calls leads to another round.
      if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_dev == seen.st_dev && st.st_ino == seen.st_ino && rootsOwn(st))
        return fd;
      if (fd >= 0) ::close(fd);
      continue;
    }
    if (!make) {
      errno = ENOENT;
      return -1;
    }
    if (there && ::unlink(path.c_str()) != 0 && errno != ENOENT && (errno != EISDIR || ::rmdir(path.c_str()) != 0))
      return -1;
    // O_EXCL fails with EEXIST when another process made the name first, which starts another
    // round. After three rounds the result is EAGAIN.
    const int fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      if (::fchmod(fd, 0600) == 0) return fd;
      const int error = errno;
      ::close(fd);
      errno = error;
      return -1;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EAGAIN;
  return -1;
}

}  // namespace platform
