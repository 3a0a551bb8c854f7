/*
 * Tests for data sets. ParseParameters is checked on its own. Queries bind their parameters and
 * keep values across SQL changes. TADOTable takes field and index definitions from declared types,
 * posts rows, and applies filters. A forward-only query reads each row lazily and forbids going
 * back or filtering.
 */
#include <gtest/gtest.h>

#include "database_test_support.h"
#include "platform/database/errors.h"
#include "platform/database/query.h"
#include "platform/database/table.h"

using ado::TFieldType;
using database_test::DatabaseTest;

TEST(ParseParameters, FindsNamesOutsideQuotesAndComments) {
  std::vector<std::string> names;
  // :A becomes ?1 and :b becomes ?2, and the second :A reuses ?1. "::x" stands for a literal ":x".
  // Names inside comments, single quotes, double quotes and brackets are left as they are. Names
  // are listed once each, in order of first appearance.
  EXPECT_EQ(ado::ParseParameters("insert into T (A, B) values (:A, :b)  -- :c\n where x=':d' and \"e:f\"=[:g] and h=:A::x",
                                 names),
            "insert into T (A, B) values (?1, ?2)  -- :c\n where x=':d' and \"e:f\"=[:g] and h=?1:x");
  EXPECT_EQ(names, (std::vector<std::string>{"A", "b"}));
  // The names vector is replaced, not appended to. The doubled quote inside the string does not
  // end it.
  EXPECT_EQ(ado::ParseParameters("select 'it''s :x' /* :y */ from T where a = :Z", names),
            "select 'it''s :x' /* :y */ from T where a = ?1");
  EXPECT_EQ(names, (std::vector<std::string>{"Z"}));
}

TEST_F(DatabaseTest, ParametersAreBoundNeverPasted) {
  connection.Execute("CREATE TABLE Users (UserID INTEGER, UserName VARCHAR(50) COLLATE NOCASE)");
  ado::TADOQuery command;
  command.SetConnection(&connection);
  command.SetSQL("Insert into Users (UserID, UserName) values (:UserID, :UserName)");
  ASSERT_EQ(command.Parameters().Count(), 2);
  int id = 0;
  // Each name holds quotes, SQL or something that looks like a parameter, so pasting it into the
  // SQL would change the statement. Every insert must report exactly one changed row.
  for (std::string name : {"O'Brien", "x'); DROP TABLE Users; --", "say \"hi\"", ":UserID"}) {
    // "userid" finds UserID, so parameter lookup ignores case.
    command.Parameters().ParamByName("userid").Value = ++id;
    command.Parameters().ParamByName("UserName").Value = name;
    EXPECT_EQ(command.ExecSQL(), 1);
  }
  EXPECT_THROW(command.Parameters().ParamByName("Nope"), ado::EDatabaseError);

  ado::TADOQuery query;
  query.SetConnection(&connection);
  query.SetSQL("Select UserID from Users where UserName = :Name");
  // The lowercase value matches O'Brien only because the column is declared COLLATE NOCASE.
  query.Parameters().ParamByName("Name").Value = "o'brien";  // NOCASE
  query.Open();
  ASSERT_FALSE(query.Eof());
  EXPECT_EQ(query.FieldByName("UserID").AsInteger(), 1);
  query.Close();
  query.SetSQL("Select count(*) as N from Users where UserName = :Name");  // the value stays
  query.Open();
  EXPECT_EQ(query.FieldByName("N").AsInteger(), 1);
  query.Close();
  query.SetSQL("Select max(UserID) as MaxUserID from Users where UserID > 100");
  query.Open();
  // max over no rows is NULL, and reading a NULL as an integer gives 0.
  EXPECT_TRUE(query.FieldByName("MaxUserID").IsNull());
  EXPECT_EQ(query.FieldByName("MaxUserID").AsInteger(), 0);
}

TEST_F(DatabaseTest, FieldDefinitionsComeFromDeclaredTypes) {
  connection.Execute(
      "CREATE TABLE T (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name VARCHAR(50) NOT NULL, Code CHAR(4), Note TEXT,"
      " Flag BIT, Small SMALLINT, Tiny TINYINT, Amount MONEY, Ratio REAL, Big FLOAT, Stamp DATETIME,"
      " Raw BINARY(16), Pic IMAGE, Key UNIQUEIDENTIFIER, Wide NVARCHAR(20), Dec DECIMAL)");
  ado::TADOTable table;
  table.SetConnection(&connection);
  table.SetTableName("T");
  table.Open();
  struct Expect {
    const char* name;
    TFieldType type;
    int size;
    bool required;
  } expected[] = {
      {"ID", TFieldType::ftAutoInc, 0, false},       {"Name", TFieldType::ftString, 50, true},
      {"Code", TFieldType::ftFixedChar, 4, false},   {"Note", TFieldType::ftMemo, 0, false},
      {"Flag", TFieldType::ftBoolean, 0, false},     {"Small", TFieldType::ftSmallint, 0, false},
      {"Tiny", TFieldType::ftByte, 0, false},        {"Amount", TFieldType::ftCurrency, 0, false},
      {"Ratio", TFieldType::ftSingle, 0, false},     {"Big", TFieldType::ftFloat, 0, false},
      {"Stamp", TFieldType::ftDateTime, 0, false},   {"Raw", TFieldType::ftBytes, 16, false},
      {"Pic", TFieldType::ftBlob, 0, false},         {"Key", TFieldType::ftGuid, 0, false},
      {"Wide", TFieldType::ftWideString, 20, false}, {"Dec", TFieldType::ftBCD, 0, false},
  };
  // The hidden rowid column is not among the field definitions.
  ASSERT_EQ(table.FieldDefs().Count(), static_cast<int>(std::size(expected)));
  for (int i = 0; i < table.FieldDefs().Count(); ++i) {
    const ado::TFieldDef& def = table.FieldDefs()[i];
    EXPECT_EQ(def.Name, expected[i].name);
    EXPECT_EQ(def.DataType, expected[i].type) << def.Name;
    EXPECT_EQ(def.Size, expected[i].size) << def.Name;
    EXPECT_EQ(def.Required, expected[i].required) << def.Name;
  }
  ASSERT_FALSE(table.IndexDefs().empty());
  EXPECT_EQ(table.IndexDefs()[0].Fields, "ID");
  EXPECT_TRUE(table.IndexDefs()[0].Options & ado::ixPrimary);
}

TEST_F(DatabaseTest, TablesAppendAndEditRowsAndFilter) {
  connection.Execute(
      "CREATE TABLE C (TableID INTEGER NOT NULL, ColumnID INTEGER, Name VARCHAR(20),"
      " Stamp DATETIME DEFAULT (datetime('now','localtime')))");
  connection.Execute("CREATE UNIQUE INDEX ByName ON C (TableID, Name)");
  ado::TADOTable table;
  table.SetConnection(&connection);
  table.SetTableName("C");
  table.Open();
  for (int i = 0; i < 6; ++i) {
    table.Append();
    // i % 2 + 1 gives TableID 1, 2, 1, 2, 1, 2 for the names n0 to n5, with ColumnID equal to i.
    table.FieldByName("TableID").SetValue(i % 2 + 1);
    table.FieldByName("ColumnID").SetValue(i);
    table.FieldByName("Name").SetValue("n" + std::to_string(i));
    table.Post();
  }
  // Stamp was never assigned, so the INSERT left it out and reading the row back brings in its
  // default.
  EXPECT_FALSE(table.FieldByName("Stamp").IsNull());  // the default, read back
  table.Append();
  table.FieldByName("TableID").SetValue(1);
  table.FieldByName("Name").SetValue("n0");
  // TableID 1 with Name n0 repeats the first row in the unique index.
  EXPECT_THROW(table.Post(), ado::EDatabaseError);  // the unique index
  table.Cancel();
  ASSERT_EQ(table.IndexDefs().size(), 1u);
  EXPECT_EQ(table.IndexDefs()[0].Fields, "TableID;Name");
  // Index fields are joined with ';', and a unique index that is not the primary key has only
  // ixUnique.
  EXPECT_EQ(table.IndexDefs()[0].Options, ado::ixUnique);

  table.SetFilter("TableID=2 and Name='n3'");
  table.SetFiltered(true);
  // Only i = 3 has both TableID 2 (3 % 2 + 1) and the name n3.
  ASSERT_EQ(table.RecordCount(), 1);
  table.Edit();
  table.FieldByName("Name").SetValue("renamed");
  table.Post();
  table.SetFilter("TableID=2");
  // Rows 1, 3 and 5 have TableID 2, the renamed row among them. A new filter takes effect at once
  // while Filtered is on.
  EXPECT_EQ(table.RecordCount(), 3);
  EXPECT_THROW(table.SetFilter("TableID="), ado::EDatabaseError);

  ado::TADOQuery query;
  query.SetConnection(&connection);
  query.SetSQL("select Name from C where ColumnID = 3");
  query.Open();
  // The edit was written to the file by rowid, so a separate query sees it.
  EXPECT_EQ(query.FieldByName("Name").AsString(), "renamed");
  EXPECT_THROW(query.FieldByName("Nope"), ado::EDatabaseError);
  query.Append();
  // A query has no table to write to.
  EXPECT_THROW(query.Post(), ado::EDatabaseError);  // query rows are read-only
}

// A forward-only query reads its rows as the cursor comes to them: a row
// that fails to compute fails the step to it, not the opening; it knows no
// count, and it cannot go back or filter.
TEST_F(DatabaseTest, AForwardOnlyQueryReadsEachRowAsTheCursorComesToIt) {
  // The third row holds the smallest 64-bit integer, so abs() of it overflows and that row fails
  // to compute.
  connection.Execute("CREATE TABLE Jobs (JobID INTEGER PRIMARY KEY, Pages INTEGER);"
                     "INSERT INTO Jobs VALUES (1, 4), (2, 5), (3, -9223372036854775807 - 1)");
  ado::TADOQuery query;
  query.SetConnection(&connection);
  query.SetSQL("select JobID, abs(Pages) * 2 as Twice from Jobs where JobID >= :First order by JobID");
  query.Parameters().ParamByName("First").Value = 1;
  // With the default cursor, Open reads every row, so the third row fails the open itself.
  EXPECT_THROW(query.Open(), ado::EDatabaseError);  // every row at once: the third fails
  query.SetCursorType(ado::TCursorType::ctOpenForwardOnly);
  query.Open();
  EXPECT_THROW(query.SetCursorType(ado::TCursorType::ctStatic), ado::EDatabaseError);  // only while closed
  EXPECT_TRUE(query.IsUniDirectional());
  EXPECT_EQ(query.RecordCount(), -1);
  // The expression column has no declared type, so it takes its type from its first value, an
  // integer.
  EXPECT_EQ(query.FieldDefs()[1].DataType, TFieldType::ftLargeint);  // typed by its first value
  query.First();  // still at the first row: allowed
  // abs(4) * 2 = 8, and then abs(5) * 2 = 10.
  EXPECT_EQ(query.FieldByName("Twice").AsInteger(), 8);
  query.Next();
  EXPECT_EQ(query.FieldByName("Twice").AsInteger(), 10);
  EXPECT_THROW(query.First(), ado::EDatabaseError);
  EXPECT_THROW(query.Last(), ado::EDatabaseError);
  EXPECT_THROW(query.Next(), ado::EDatabaseError);  // integer overflow
  query.Close();

  query.Parameters().ParamByName("First").Value = 2;
  query.SetSQL("select JobID from Jobs where JobID <= :First");
  std::vector<std::int64_t> seen;
  // With First = 2, the rows are JobID 1 and 2.
  for (query.Open(); !query.Eof(); query.Next()) seen.push_back(query.Fields(0).AsInteger());
  EXPECT_EQ(seen, (std::vector<std::int64_t>{1, 2}));
  EXPECT_TRUE(query.Fields(0).IsNull());  // past the end
  query.Close();

  // Closed half-way, it lets go of its statement: the table can go.
  query.Open();
  query.Close();
  connection.Execute("DROP TABLE Jobs");
  query.SetFilter("JobID=1");
  query.SetFiltered(true);
  // The cursor is still forward-only, and such a query cannot be filtered, so Open fails even
  // though the SQL is valid. The query then stays inactive.
  query.SetSQL("select 1 as JobID");
  EXPECT_THROW(query.Open(), ado::EDatabaseError);
  EXPECT_FALSE(query.Active());
}
