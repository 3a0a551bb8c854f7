// Interrupting every statement is for good, so it has a program of its own.
#include "platform/database/interrupt.h"

#include <gtest/gtest.h>

#include <thread>

#include "database_test_support.h"
#include "platform/database/errors.h"
#include "platform/database/query.h"

using database_test::DatabaseTest;

// A statement that would never end stops once another thread interrupts
// the process's statements, whenever that comes; so does every later one,
// on that connection and on another.
TEST_F(DatabaseTest, InterruptedStatementsStopRunningOrNewOnEveryConnection) {
  ado::TADOConnection other;
  other.SetConnectionString(database_test::ConnectionStringFor(path, password));
  other.Open();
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
  EXPECT_EQ(error, "interrupted");
  EXPECT_TRUE(ado::StatementsInterrupted());

  for (ado::TADOConnection* c : {&connection, &other}) {
    ado::TADOQuery query;
    query.SetConnection(c);
    query.SetSQL("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
                 "SELECT count(*) FROM n");
    EXPECT_THROW(query.Open(), ado::EDatabaseError);
  }
}
