#include "platform/sqlite_open.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <mutex>

#include "platform/database_side_files.h"
#include "platform/regular_file.h"

namespace platform {

namespace {

// Whether the database `path` lies in a folder every user writes into.
bool InSharedFolder(const std::string& path) {
  const auto slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  struct stat st {};
  return ::stat(folder.c_str(), &st) == 0 && (st.st_mode & S_ISVTX) != 0;
}

// The database (as stat sees it) beside which `path` names a side file in a
// folder every user writes into; false for every other file.
bool SharedSideFile(const char* path, struct stat& db) {
  const std::string database = DatabaseOfSideFile(path);
  return !database.empty() && InSharedFolder(database) && ::stat(database.c_str(), &db) == 0;
}

// Why the last side file SQLite opened in this thread was refused.
thread_local std::string refused;

// A side file in a shared folder: never through a link someone left at its
// name, made by the database's owner alone, and used only when it is his
// own (another user may have put anything there while it was missing).
int OpenSideFile(const char* path, const struct stat& db, int flags, mode_t mode) {
  const bool mayMake = db.st_uid == ::geteuid();
  if (!mayMake) flags &= ~O_CREAT;
  const int fd = OpenRegularFile(path, flags | O_NOFOLLOW, mode);
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT && !mayMake)
      refused = std::string(path) + " is missing, and in a folder every user writes into only " +
                AccountName(db.st_uid) + ", who owns the database, may make it";
    else if (error == ELOOP)
      refused = std::string(path) + " is not used: it is a symbolic link";
    else if (error == kNotRegularFile)
      refused = std::string(path) + " is not used: it is not a regular file";
    errno = error;
    return -1;
  }
  struct stat st {};
  if (const std::string why = ::fstat(fd, &st) == 0 ? ForeignSideFile(db, st) : std::strerror(errno); !why.empty()) {
    ::close(fd);
    refused = std::string(path) + " is not used: " + why;
    errno = EACCES;
    return -1;
  }
  return fd;
}

// SQLite's open(2) in this process. Its random seed comes from /dev/urandom
// and it falls back on /dev/null when the descriptors 0 to 2 are closed.
int OpenForSqlite(const char* path, int flags, int mode) {
  refused.clear();
  if (std::strcmp(path, "/dev/urandom") == 0 || std::strcmp(path, "/dev/null") == 0)
    return ::open(path, flags, mode);
  struct stat db {};
  if (SharedSideFile(path, db)) return OpenSideFile(path, db, flags, static_cast<mode_t>(mode));
  return OpenRegularFileOrFolder(path, flags, static_cast<mode_t>(mode));
}

// SQLite's stat(2) in this process, by which it asks whether a journal or
// log is there (one with something in it is recovered into the database):
// a side file in a shared folder that is not the owner's own is not there.
int StatForSqlite(const char* path, struct stat* st) {
  struct stat db {};
  if (!SharedSideFile(path, db)) return ::stat(path, st);
  if (::lstat(path, st) != 0) return -1;
  if (!ForeignSideFile(db, *st).empty()) {
    errno = ENOENT;
    return -1;
  }
  return 0;
}

}  // namespace

int OpenSqliteFile(const std::string& path, int flags, sqlite3** db, const char* vfs) {
  static std::once_flag guarded;
  std::call_once(guarded, [] {
    // Replaced before any connection of this process opens a file.
    sqlite3_initialize();
    if (sqlite3_vfs* vfs = sqlite3_vfs_find("unix"); vfs != nullptr && vfs->iVersion >= 3) {
      vfs->xSetSystemCall(vfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(&OpenForSqlite));
      vfs->xSetSystemCall(vfs, "stat", reinterpret_cast<sqlite3_syscall_ptr>(&StatForSqlite));
    }
  });
  refused.clear();
  const int result = sqlite3_open_v2(path.c_str(), db, flags, vfs);
  int keep = 1;
  if (result == SQLITE_OK && InSharedFolder(path)) sqlite3_file_control(*db, "main", SQLITE_FCNTL_PERSIST_WAL, &keep);
  return result;
}

std::string RefusedSideFile() { return refused; }

}  // namespace platform
