// A database every user writes (0666) in a folder where only its owner makes
// names, as the shared statistics are: its connections keep its log and
// index, since another user's connection cannot make them again, and one
// that is missing is said; a link at a side file's name is never followed,
// nor is the database itself used as one.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/fsuid.h>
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
    ASSERT_EQ(::chmod(root.Path().c_str(), 0755), 0);
    shared = root / "shared";
    fs::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 0755), 0);
    path = shared + "/stats.sdf";
    ado::CreateDatabaseFile(path, password);
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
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

// Every connection keeps the log and index at its close, its owner's too.
// A connection of another user, which may not make them, fails while one is
// missing and says which and who may make it; once its owner made them, it
// writes. So it says of the database itself, missing. The database keeps
// every row.
TEST_F(SharedFolderDatabase, ItsConnectionsKeepItsLogAndIndexAndSayWhichIsMissing) {
  const auto other = platform::LookUpAccount("nobody");
  if (::geteuid() != 0 || !other) GTEST_SKIP() << "needs root, and the account nobody";
  // As another user, in this thread (SQLite opens its files in the thread that asks).
  const auto asOther = [&](const std::string& sql) {
    const gid_t gid = static_cast<gid_t>(::setfsgid(other->gid));
    const uid_t uid = static_cast<uid_t>(::setfsuid(other->uid));
    const std::string error = Write(sql);
    ::setfsuid(uid);
    ::setfsgid(gid);
    return error;
  };
  EXPECT_EQ(asOther("INSERT INTO Rows VALUES (2)"), "");
  for (const char* suffix : {"-wal", "-shm"}) EXPECT_TRUE(fs::exists(path + suffix)) << suffix;
  for (const char* missing : {"-wal", "-shm"}) {
    SCOPED_TRACE(missing);
    ASSERT_TRUE(fs::remove(path + missing));
    const std::string error = asOther("INSERT INTO Rows VALUES (3)");
    EXPECT_EQ(error, path + missing + " is missing, and only root may make it in " + shared);
    EXPECT_EQ(win::GetLastError(), win::ERROR_ACCESS_DENIED);
    EXPECT_EQ(platform::LastErrorLine(), error);
    EXPECT_FALSE(fs::exists(path + missing));
    EXPECT_EQ(Write("INSERT INTO Rows VALUES (3)"), "");
    for (const char* suffix : {"-wal", "-shm"}) EXPECT_TRUE(fs::exists(path + suffix)) << suffix;
  }
  EXPECT_EQ(asOther("INSERT INTO Rows VALUES (4)"), "");
  // Nor may it make the database itself: its error's line says so.
  fs::rename(path, root / "aside.sdf");
  EXPECT_EQ(asOther("INSERT INTO Rows VALUES (5)"), "Could not find file '" + path + "'.");
  EXPECT_EQ(win::GetLastError(), win::ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(platform::LastErrorLine(), path + " is missing, and only root may make it in " + shared);
  fs::rename(root / "aside.sdf", path);
  EXPECT_EQ(Single("PRAGMA integrity_check"), "ok");
  EXPECT_EQ(Single("SELECT group_concat(N) FROM Rows"), "1,2,3,3,4");
}

// A link at the log's or index's name is never followed, nor is anything
// that is no regular file used, nor the database itself by that name
// (written as the log, it would be destroyed): the error says which file
// and why, and the file the link leads to stays as it was.
TEST_F(SharedFolderDatabase, ALinkAtASideFilesNameIsNeverFollowed) {
  const std::string aside = WriteFile(root / "aside", std::string(4096, '\x5a'));
  struct Case {
    const char* suffix;
    const char* what;
    const char* why;
  };
  for (const Case& c : {Case{"-wal", "link", "it is a symbolic link"}, Case{"-shm", "link", "it is a symbolic link"},
                        Case{"-wal", "fifo", "it is not a regular file"},
                        Case{"-wal", "database", "it is the database file itself under another name (a hard link)"},
                        Case{"-shm", "database", "it is the database file itself under another name (a hard link)"}}) {
    SCOPED_TRACE(std::string(c.what) + " at " + c.suffix);
    const std::string side = path + c.suffix, what = c.what;
    fs::remove(side);
    if (what == "link") fs::create_symlink(aside, side);
    if (what == "fifo") ASSERT_EQ(::mkfifo(side.c_str(), 0666), 0);
    if (what == "database") fs::create_hard_link(path, side);
    const std::string error = Write("INSERT INTO Rows VALUES (2)");
    EXPECT_EQ(error, side + " is not used: " + c.why);
    EXPECT_EQ(win::GetLastError(), win::ERROR_ACCESS_DENIED);
    EXPECT_EQ(ReadFile(aside), std::string(4096, '\x5a'));
    fs::remove(side);
    EXPECT_EQ(Single("PRAGMA integrity_check"), "ok");
  }
  EXPECT_EQ(Single("SELECT COUNT(*) FROM Rows"), "1");
}

}  // namespace
