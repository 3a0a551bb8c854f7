#include "platform/database/database_file.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "access_row.h"
#include "platform/database/errors.h"
#include "platform/sqlite_open.h"
#include "statement.h"

namespace ado {

void CreateDatabaseFile(const std::string& path, const std::string& password) {
  std::string absolute = std::filesystem::absolute(path).lexically_normal().string();
  // O_EXCL: an existing file is never taken over, not even one that appears meanwhile.
  int fd = ::open(absolute.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) throw EDatabaseError("Cannot create database file '" + absolute + "': " + std::strerror(errno));
  ::close(fd);
  sqlite3* db = nullptr;
  try {
    if (platform::OpenSqliteFile(absolute, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, &db) != SQLITE_OK)
      detail::Fail(db);
    int ignored = 0;
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, &ignored);
    detail::ExecuteAll(db, "BEGIN; PRAGMA application_id=" + std::to_string(kDatabaseApplicationId) + ";");
    detail::WriteAccessRow(db, password);
    detail::ExecuteAll(db, "COMMIT");
    if (sqlite3_close(db) != SQLITE_OK) detail::Fail(db);
  } catch (...) {
    sqlite3_close_v2(db);
    ::unlink(absolute.c_str());
    throw;
  }
}

}  // namespace ado
