#include "platform/sqlite_open.h"

#include <fcntl.h>
#include <sqlite3.h>

#include <cstring>
#include <mutex>

#include "platform/regular_file.h"

namespace platform {

namespace {

// SQLite's open(2) in this process. Its random seed comes from /dev/urandom
// and it falls back on /dev/null when the descriptors 0 to 2 are closed.
int OpenForSqlite(const char* path, int flags, int mode) {
  if (std::strcmp(path, "/dev/urandom") == 0 || std::strcmp(path, "/dev/null") == 0)
    return ::open(path, flags, mode);
  return OpenRegularFileOrFolder(path, flags, static_cast<mode_t>(mode));
}

}  // namespace

int OpenSqliteFile(const std::string& path, int flags, sqlite3** db) {
  static std::once_flag guarded;
  std::call_once(guarded, [] {
    // Replaced before any connection of this process opens a file.
    sqlite3_initialize();
    if (sqlite3_vfs* vfs = sqlite3_vfs_find("unix"); vfs != nullptr && vfs->iVersion >= 3)
      vfs->xSetSystemCall(vfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(&OpenForSqlite));
  });
  return sqlite3_open_v2(path.c_str(), db, flags, nullptr);
}

}  // namespace platform
