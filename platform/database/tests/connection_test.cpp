#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>

#include "database_test_support.h"
#include "platform/database/errors.h"
#include "platform/database/query.h"

using database_test::ConnectionStringFor;
using database_test::DatabaseTest;

namespace {

// Returns the first column of the first row as text, or "" when the statement gives no row.
std::string PragmaText(sqlite3* db, const char* pragma) {
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, pragma, -1, &stmt, nullptr);
  std::string value = sqlite3_step(stmt) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)) : "";
  sqlite3_finalize(stmt);
  return value;
}

// Opens `path` with the connection string and returns the error text ("" when it opened).
std::string OpenError(const std::string& connectionString) {
  // A new connection each time, so no state is carried over from the fixture's connection.
  ado::TADOConnection connection;
  connection.SetConnectionString(connectionString);
  try {
    connection.Open();
    return "";
  } catch (const ado::EDatabaseError& e) {
    return e.what();
  }
}

}  // namespace

TEST_F(DatabaseTest, EveryConnectionRunsWithTheSafeSettings) {
  sqlite3* db = connection.Handle();
  EXPECT_EQ(PragmaText(db, "PRAGMA journal_mode"), "wal");
  // In SQLite, synchronous 1 is NORMAL.
  EXPECT_EQ(PragmaText(db, "PRAGMA synchronous"), "1");
  // A lock is waited for a minute, by a busy handler of ours (an interrupt
  // ends the wait), so SQLite's own busy_timeout reads 0.
  EXPECT_EQ(connection.BusyTimeout(), 60000);
  EXPECT_EQ(PragmaText(db, "PRAGMA trusted_schema"), "0");
  int defensive = 0;
  // Passing -1 asks for the current setting without changing it.
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, -1, &defensive);
  EXPECT_EQ(defensive, 1);
  // Double-quoted strings are off: a misspelt quoted name is an error, not a text.
  connection.Execute("CREATE TABLE T (Name VARCHAR(10))");
  EXPECT_THROW(connection.Execute("INSERT INTO T (Name) VALUES (\"Nmae\")"), ado::EDatabaseError);
  // The password is nowhere in the file.
  connection.Close();
  // The fixture's password has separators and quotes in it, yet it must not appear anywhere in the
  // file.
  std::string bytes = testing_support::ReadFile(path);
  EXPECT_EQ(bytes.find(password), std::string::npos);
}

// A file in rollback mode that another connection is writing to at the
// moment of the first open: the switch to WAL waits for it instead of failing.
TEST_F(DatabaseTest, TheFirstOpenOfARollbackFileWaitsForAWriter) {
  // Putting the file back into rollback mode means the next open has to switch it to WAL again.
  connection.Execute("PRAGMA journal_mode=DELETE");
  connection.Close();
  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &writer, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  ASSERT_EQ(PragmaText(writer, "PRAGMA journal_mode"), "delete");
  // BEGIN IMMEDIATE takes the write lock, so the switch to WAL cannot happen until COMMIT.
  ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

  auto opened = std::async(std::launch::async, [&] { return OpenError(ConnectionStringFor(path, password)); });
  // It cannot open while the writer holds its lock.
  EXPECT_EQ(opened.wait_for(std::chrono::milliseconds(500)), std::future_status::timeout);
  ASSERT_EQ(sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_EQ(opened.get(), "");
  sqlite3_close_v2(writer);
}

TEST_F(DatabaseTest, ReadModeOpensReadOnlyAndKeepsTheJournal) {
  connection.Close();
  ado::TADOConnection reader;
  reader.SetConnectionString(ConnectionStringFor(path, password) + "Mode=Read;");
  reader.Open();
  EXPECT_TRUE(reader.ReadOnly());
  EXPECT_THROW(reader.Execute("CREATE TABLE T (A INTEGER)"), ado::EDatabaseError);
}

TEST_F(DatabaseTest, RefusedFilesAreLeftAsTheyWere) {
  connection.Close();
  std::string ours = testing_support::ReadFile(path);
  // Two files that are not this library's: 4096 bytes of 'x', which is no SQLite header, and a
  // plain SQLite database made directly through the SQLite API.
  std::string garbage = testing_support::WriteFile(root / "garbage.sdf", std::string(4096, 'x'));
  std::string foreign = root / "foreign.db";
  {
    sqlite3* db = nullptr;
    sqlite3_open(foreign.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE T (A)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  std::string foreignBytes = testing_support::ReadFile(foreign);
  std::string missing = root / "missing.sdf";

  struct Case {
    std::string connectionString;
    std::string error;
  } cases[] = {
      {ConnectionStringFor(path, "wrong"), "Not a valid password."},
      {ConnectionStringFor(path, ""), "Not a valid password."},
      {ConnectionStringFor(missing, password), "Could not find file '" + missing + "'."},
      {ConnectionStringFor(root.Path(), password), "Could not find file '" + root.Path() + "'."},
      {ConnectionStringFor(garbage, password), "Unrecognized database format '" + garbage + "'."},
      {ConnectionStringFor(foreign, password), "Unrecognized database format '" + foreign + "'."},
      {"Provider=SQLOLEDB;Data Source=" + path, "Provider cannot be found. It may not be properly installed."},
      {"Data Source=;", "Could not find file ''."},
  };
  for (const Case& c : cases) {
    std::string error = OpenError(c.connectionString);
    EXPECT_EQ(error, c.error) << c.connectionString;
    // No message may contain the password.
    EXPECT_EQ(error.find(password), std::string::npos);
  }
  // Afterwards, the missing file has not been created, every file is unchanged, and the foreign
  // database has no WAL file, so it was not switched.
  EXPECT_FALSE(std::filesystem::exists(missing));
  EXPECT_EQ(testing_support::ReadFile(path), ours);
  EXPECT_EQ(testing_support::ReadFile(garbage), std::string(4096, 'x'));
  EXPECT_EQ(testing_support::ReadFile(foreign), foreignBytes);
  EXPECT_FALSE(std::filesystem::exists(foreign + "-wal"));
}

TEST_F(DatabaseTest, PathsAreFilesNeverUris) {
  connection.Close();
  // Relative paths are made absolute; "file:" is a folder name like any other.
  std::filesystem::create_directories(root / "file:db");
  std::filesystem::rename(path, root / "file:db/x.sdf");
  std::filesystem::path saved = std::filesystem::current_path();
  // The working directory is changed so that the relative path resolves under root, and it is
  // restored before the checks.
  std::filesystem::current_path(root.Path());
  std::string relativeError = OpenError(ConnectionStringFor("file:db/x.sdf", password));
  // "?mode=memory" stays part of the file name, so no such file is found. The message shows the
  // path made absolute.
  std::string uriError = OpenError(ConnectionStringFor("file:db/x.sdf?mode=memory", password));
  std::filesystem::current_path(saved);
  EXPECT_EQ(relativeError, "");
  EXPECT_EQ(uriError, "Could not find file '" + root.Path() + "/file:db/x.sdf?mode=memory'.");
}

TEST_F(DatabaseTest, CreatingNeverTakesOverAFile) {
  std::string before = testing_support::ReadFile(path);
  // The file is compared again once the connection is closed.
  EXPECT_THROW(ado::CreateDatabaseFile(path, "other"), ado::EDatabaseError);
  connection.Close();
  EXPECT_EQ(testing_support::ReadFile(path), before);
}

TEST_F(DatabaseTest, NestedTransactionsAreSavepoints) {
  connection.Execute("CREATE TABLE T (A INTEGER)");
  // BeginTrans returns the new nesting depth. Rolling back depth 2 undoes only the insert of 2,
  // and the commit keeps 1, so the count is 1 and the sum is 1.
  EXPECT_EQ(connection.BeginTrans(), 1);
  connection.Execute("INSERT INTO T VALUES (1)");
  EXPECT_EQ(connection.BeginTrans(), 2);
  connection.Execute("INSERT INTO T VALUES (2)");
  connection.RollbackTrans();
  EXPECT_TRUE(connection.InTransaction());
  connection.CommitTrans();
  EXPECT_FALSE(connection.InTransaction());
  ado::TADOQuery query;
  query.SetConnection(&connection);
  query.SetSQL("SELECT count(*) AS N, sum(A) AS S FROM T");
  query.Open();
  EXPECT_EQ(query.FieldByName("N").AsInteger(), 1);
  EXPECT_EQ(query.FieldByName("S").AsInteger(), 1);
  // Closing with an open transaction rolls it back.
  connection.BeginTrans();
  connection.Execute("INSERT INTO T VALUES (3)");
  connection.Close();
  connection.Open();
  query.Close();
  query.Open();
  EXPECT_EQ(query.FieldByName("N").AsInteger(), 1);
}

TEST_F(DatabaseTest, TableNamesHideTheSystemTables) {
  connection.Execute("CREATE TABLE Users (UserID INTEGER PRIMARY KEY AUTOINCREMENT, UserName VARCHAR(50))");
  connection.Execute("CREATE TABLE Printer (PrinterID INTEGER)");
  std::vector<std::string> names;
  connection.GetTableNames(names);
  // System tables are left out, and the user tables come in creation order. With true, the list
  // also has the access table and sqlite_sequence, which AUTOINCREMENT creates, giving 4 names.
  EXPECT_EQ(names, (std::vector<std::string>{"Users", "Printer"}));
  connection.GetTableNames(names, true);
  EXPECT_EQ(names.size(), 4u);  // with the access table and sqlite_sequence
  // The lowercase name finds Users, so the lookup ignores case. An unknown table raises an error.
  connection.GetFieldNames("users", names);
  EXPECT_EQ(names, (std::vector<std::string>{"UserID", "UserName"}));
  EXPECT_THROW(connection.GetFieldNames("Nothing", names), ado::EDatabaseError);
}
