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

// Why the last side file SQLite opened in this thread was refused, and which.
thread_local std::string refused, refusedPath;

// The folder of `path`.
std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// A side file: never through a link, nor the database itself under another
// name. One that is missing and that this process may not make in its
// folder is said, and looks missing to SQLite (not a folder it cannot write
// into), also when it asks for it again to read it only.
int OpenSideFile(const char* path, int flags, mode_t mode) {
  const int fd = OpenRegularFile(path, flags | O_NOFOLLOW, mode);
  int error = errno;
  std::string why;
  struct stat st {}, db {};
  if (fd >= 0) {
    // Whoever gave the database a side file's name: writing it as one would destroy it.
    if (::fstat(fd, &st) != 0 || ::stat(DatabaseOfSideFile(path).c_str(), &db) != 0 || st.st_dev != db.st_dev ||
        st.st_ino != db.st_ino) {
      refused.clear();
      refusedPath.clear();
      return fd;
    }
    ::close(fd);
    why = "is not used: it is the database file itself under another name (a hard link)";
    error = EACCES;
  } else if (error == ELOOP) {
    why = "is not used: it is a symbolic link";
  } else if (error == kNotRegularFile) {
    why = "is not used: it is not a regular file";
  } else if ((error == EACCES || error == EPERM) && (flags & O_CREAT) && ::lstat(path, &st) != 0 && errno == ENOENT) {
    refused = MissingFileReason(path);
    refusedPath = path;
    errno = ENOENT;
    return -1;
  }
  if (!why.empty()) {
    refused = std::string(path) + " " + why;
    refusedPath = path;
  }
  errno = error;
  return -1;
}

// SQLite's open(2) in this process. Its random seed comes from /dev/urandom
// and it falls back on /dev/null when the descriptors 0 to 2 are closed.
int OpenForSqlite(const char* path, int flags, int mode) {
  if (refusedPath != path) {
    refused.clear();
    refusedPath.clear();
  }
  if (std::strcmp(path, "/dev/urandom") == 0 || std::strcmp(path, "/dev/null") == 0)
    return ::open(path, flags, mode);
  if (!DatabaseOfSideFile(path).empty()) return OpenSideFile(path, flags, static_cast<mode_t>(mode));
  return OpenRegularFileOrFolder(path, flags, static_cast<mode_t>(mode));
}

// Whether every user may write the database at `path`.
bool EveryUserWrites(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IWOTH) != 0;
}

}  // namespace

int OpenSqliteFile(const std::string& path, int flags, sqlite3** db, const char* vfs) {
  static std::once_flag guarded;
  std::call_once(guarded, [] {
    // Replaced before any connection of this process opens a file.
    sqlite3_initialize();
    if (sqlite3_vfs* vfs = sqlite3_vfs_find("unix"); vfs != nullptr && vfs->iVersion >= 3)
      vfs->xSetSystemCall(vfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(&OpenForSqlite));
  });
  refused.clear();
  refusedPath.clear();
  const int result = sqlite3_open_v2(path.c_str(), db, flags, vfs);
  int keep = 1;
  if (result == SQLITE_OK && EveryUserWrites(path)) sqlite3_file_control(*db, "main", SQLITE_FCNTL_PERSIST_WAL, &keep);
  return result;
}

std::string RefusedSideFile() { return refused; }

std::string MissingFileReason(const std::string& path) {
  const std::string folder = FolderOf(path);
  struct stat st {};
  if (::faccessat(AT_FDCWD, folder.c_str(), W_OK, AT_EACCESS) == 0 || ::stat(folder.c_str(), &st) != 0)
    return path + " is missing";
  return path + " is missing, and only " + AccountName(st.st_uid) + " may make it in " + folder;
}

}  // namespace platform
