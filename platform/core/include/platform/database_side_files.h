// The log and shared-memory index of a database (SQLite's "-wal" and "-shm"
// files) in a folder every user writes into (sticky, as /tmp): made by the
// database's owner alone, so that no other user owns them and may remove or
// replace them (sqlite_open.h). Header-only, so that the CUPS backend, which
// links nothing of ours, makes them as the installer does.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace platform {

inline constexpr const char* kDatabaseSideFileSuffixes[] = {"-wal", "-shm"};

enum class SideFile {
  Made,     // it was missing and has been made
  Present,  // the database owner's own file was there (its mode is set)
  Foreign,  // something else stands at its name (another's file, a link, a FIFO, a folder): left alone
  Failed,   // errno says why
};

// Makes the side file `suffix` of the database `database` (a regular file in
// the folder `folder`, an open descriptor) when it is missing: a regular file
// with the database's owner, group and mode, created exclusively, never
// through a link nor onto anything that stands at its name, so that nothing
// another user put there is opened or written.
inline SideFile PlaceSideFile(int folder, const std::string& database, const char* suffix) {
  struct stat db {};
  if (::fstatat(folder, database.c_str(), &db, AT_SYMLINK_NOFOLLOW) != 0) return SideFile::Failed;
  if (!S_ISREG(db.st_mode)) {
    errno = EINVAL;
    return SideFile::Failed;
  }
  const std::string name = database + suffix;
  const mode_t mode = db.st_mode & 0777;
  const int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  int fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | flags, mode);
  const bool made = fd >= 0;
  if (!made) {
    if (errno != EEXIST) return SideFile::Failed;
    // Only a regular file of the owner's, by no other name, is his own.
    fd = ::openat(folder, name.c_str(), O_RDONLY | flags);
    if (fd < 0) return errno == ELOOP || errno == ENXIO ? SideFile::Foreign : SideFile::Failed;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != db.st_uid || st.st_nlink != 1) {
      ::close(fd);
      return SideFile::Foreign;
    }
  }
  const bool placed = (!made || ::fchown(fd, db.st_uid, db.st_gid) == 0) && ::fchmod(fd, mode) == 0;
  const int error = errno;
  ::close(fd);
  errno = error;
  if (!placed) return SideFile::Failed;
  return made ? SideFile::Made : SideFile::Present;
}

}  // namespace platform
