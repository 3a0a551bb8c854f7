#include "platform/sqlite_open.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <string_view>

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

// The database whose log or shared-memory index `path` names, else empty.
std::string DatabaseOfSideFile(std::string_view path) {
  for (std::string_view suffix : kDatabaseSideFileSuffixes)
    if (path.size() > suffix.size() && path.substr(path.size() - suffix.size()) == suffix)
      return std::string(path.substr(0, path.size() - suffix.size()));
  return {};
}

// SQLite's open(2) in this process. Its random seed comes from /dev/urandom
// and it falls back on /dev/null when the descriptors 0 to 2 are closed.
int OpenForSqlite(const char* path, int flags, int mode) {
  if (std::strcmp(path, "/dev/urandom") == 0 || std::strcmp(path, "/dev/null") == 0)
    return ::open(path, flags, mode);
  if (const std::string database = DatabaseOfSideFile(path); !database.empty() && InSharedFolder(database)) {
    // A side file in a shared folder: never through a link someone left at
    // its name, made by the database's owner alone, and used only when it is
    // his (another user may have made one while it was missing).
    struct stat db {};
    if (::stat(database.c_str(), &db) != 0) return -1;
    if (db.st_uid != ::geteuid()) flags &= ~O_CREAT;
    const int fd = OpenRegularFileOrFolder(path, flags | O_NOFOLLOW, static_cast<mode_t>(mode));
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || st.st_uid != db.st_uid)) {
      ::close(fd);
      errno = EACCES;
      return -1;
    }
    return fd;
  }
  return OpenRegularFileOrFolder(path, flags, static_cast<mode_t>(mode));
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
  const int result = sqlite3_open_v2(path.c_str(), db, flags, vfs);
  int keep = 1;
  if (result == SQLITE_OK && InSharedFolder(path)) sqlite3_file_control(*db, "main", SQLITE_FCNTL_PERSIST_WAL, &keep);
  return result;
}

}  // namespace platform
