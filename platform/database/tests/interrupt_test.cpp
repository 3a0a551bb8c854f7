// Interrupting every statement is for good, so it has a program of its own.
#include "platform/database/interrupt.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <thread>

#include "database_test_support.h"
#include "platform/database/errors.h"
#include "platform/database/query.h"

using database_test::DatabaseTest;

// A statement that would never end, and one that waits for a lock another
// process holds for longer than anyone waits, stop once another thread
// interrupts the process's statements, whenever that comes; so does every
// later one, on that connection and on another.
TEST_F(DatabaseTest, InterruptedStatementsStopRunningWaitingOrNewOnEveryConnection) {
  ado::TADOConnection other;
  other.SetConnectionString(database_test::ConnectionStringFor(path, password));
  other.Open();
  other.Execute("CREATE TABLE booked (pages INTEGER)");
  // Another process's writer, as SQLite sees it: a connection of its own
  // that keeps the write lock.
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &holder, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  other.SetBusyTimeout(24 * 60 * 60 * 1000);
  std::string waitError;
  std::thread waiting([&] {
    try {
      other.Execute("INSERT INTO booked VALUES (20)");
    } catch (const ado::EDatabaseError& e) {
      waitError = e.what();
    }
  });
  std::string error;
  std::thread endless([&] {
    ado::TADOQuery query;
    query.SetConnection(&connection);
    query.SetSQL("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT count(*) FROM n");
    try {
      query.Open();
    } catch (const ado::EDatabaseError& e) {
      error = e.what();
    }
  });
  EXPECT_FALSE(ado::StatementsInterrupted());
  ado::InterruptAllStatements();
  endless.join();
  waiting.join();
  EXPECT_EQ(error, "interrupted");
  EXPECT_FALSE(waitError.empty());
  EXPECT_TRUE(ado::StatementsInterrupted());
  sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(holder);

  for (ado::TADOConnection* c : {&connection, &other}) {
    ado::TADOQuery query;
    query.SetConnection(c);
    query.SetSQL("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
                 "SELECT count(*) FROM n");
    EXPECT_THROW(query.Open(), ado::EDatabaseError);
  }
}
