// A database in a folder every user writes into (sticky, as /tmp): only the
// owner's own side files are used, and what anyone else left at their names
// neither reaches the database nor stops its connections where it need not.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "database_test_support.h"
#include "platform/database/errors.h"
#include "platform/database/query.h"
#include "platform/errors.h"
#include "platform/last_error_reason.h"
#include "platform/linux_account.h"

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::WriteFile;

namespace {

class SharedFolderDatabase : public testing_support::MachineRootTest {
 protected:
  void SetUp() override {
    shared = root / "shared";
    fs::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    path = shared + "/stats.sdf";
    ado::CreateDatabaseFile(path, password);
    ASSERT_EQ(Write("CREATE TABLE Rows (N INTEGER)"), "");
    ASSERT_EQ(Write("INSERT INTO Rows VALUES (1)"), "");
  }

  // Runs `sql` on a connection of its own: the error, "" when it ran. The
  // calling thread's last error is the connection's.
  std::string Write(const std::string& sql) {
    ado::TADOConnection connection;
    connection.SetConnectionString(database_test::ConnectionStringFor(path, password));
    try {
      connection.Open();
      connection.Execute(sql);
      return "";
    } catch (const ado::EDatabaseError& e) {
      return e.what();
    }
  }
  std::string Single(const std::string& sql) {
    ado::TADOConnection connection;
    connection.SetConnectionString(database_test::ConnectionStringFor(path, password));
    connection.Open();
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(connection.Handle(), sql.c_str(), -1, &stmt, nullptr);
    const std::string value =
        sqlite3_step(stmt) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)) : "";
    sqlite3_finalize(stmt);
    return value;
  }

  std::string shared, path, password = "pw";
};

// What stands at a side file's name in place of the owner's own file: at the
// log's or index's name it is refused, and the error says which file and
// why; at the journal's it is not there for the connection at all, so it is
// neither played back nor in the way. Either way it stays as it was, and the
// database keeps every row.
TEST_F(SharedFolderDatabase, OnlyTheOwnersOwnSideFilesAreUsed) {
  const auto other = platform::LookUpAccount("nobody");
  const std::string garbage(4096, '\x5a');
  struct Case {
    const char* what;
    const char* suffix;
    const char* why;  // why a log or index is not used; none for the journal
  };
  const Case cases[] = {
      {"the database", "-wal", "it is the database file itself under another name (a hard link)"},
      {"the database", "-shm", "it is the database file itself under another name (a hard link)"},
      {"a file of two names", "-wal", "it has another name too (a hard link)"},
      {"another user's file", "-shm", "it belongs to nobody, not to "},
      {"a symbolic link", "-wal", "it is a symbolic link"},
      {"a FIFO", "-shm", "it is not a regular file"},
      {"a folder", "-wal", "it is not a regular file"},
      {"the database", "-journal", ""},
      {"a file of two names", "-journal", ""},
      {"another user's file", "-journal", ""},
      {"a symbolic link", "-journal", ""},
  };
  int rows = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " at " + c.suffix);
    const std::string what = c.what, side = path + c.suffix, aside = shared + "/aside";
    if (what == "another user's file" && (::geteuid() != 0 || !other)) continue;  // needs root
    fs::remove(side);
    if (what == "the database") fs::create_hard_link(path, side);
    if (what == "a file of two names") {
      WriteFile(side, garbage);
      fs::create_hard_link(side, aside);
    }
    if (what == "another user's file") {
      WriteFile(side, garbage);
      ASSERT_EQ(::chown(side.c_str(), other->uid, other->gid), 0);
    }
    if (what == "a symbolic link") fs::create_symlink(WriteFile(aside, garbage), side);
    if (what == "a FIFO") ASSERT_EQ(::mkfifo(side.c_str(), 0666), 0);
    if (what == "a folder") fs::create_directory(side);
    struct stat before {};
    ASSERT_EQ(::lstat(side.c_str(), &before), 0);

    const std::string error = Write("INSERT INTO Rows VALUES (2)");
    if (*c.why != '\0') {
      EXPECT_EQ(error.rfind(side + " is not used: " + c.why, 0), 0u) << error;
      EXPECT_EQ(win::GetLastError(), win::ERROR_ACCESS_DENIED);
      EXPECT_EQ(platform::LastErrorLine(), error);
    } else {
      EXPECT_EQ(error, "");
      rows += error.empty();
    }
    struct stat after {};
    ASSERT_EQ(::lstat(side.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(after.st_nlink, before.st_nlink);
    if (what != "the database" && S_ISREG(after.st_mode)) EXPECT_EQ(ReadFile(side), garbage);

    fs::remove(side);
    fs::remove(aside);
    EXPECT_EQ(Single("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(Single("SELECT COUNT(*) FROM Rows"), std::to_string(rows));
  }
}

}  // namespace
