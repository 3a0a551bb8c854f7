/*
 * Exercises the desktop ADO connection layer against real database files made for each test. It
 * covers statements with parameters, error messages that carry the SQL or the parameter name, text
 * quoting, nested transactions, connections shared by name, database and table creation, and the
 * CDBProperties key/value store. SetUp creates jobs.mdb with a Jobs table and opens a connection
 * named "Jobs" on it. Statement binds a new CSQLStatement to that connection, and Count runs a
 * count query through one.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "framework6/data/ado.h"
#include "framework6/data/db_properties.h"
#include "fw6_data_test_support.h"

using namespace fw6;

namespace {

// Returns the message of the Exception that f throws, or the text "no error" when f returns
// normally. Tests can then check messages with substring tests; exceptions not derived from
// Exception pass through.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return "no error";
}

// Reads the whole file in binary mode, so a byte-for-byte comparison notices any rewrite of the
// file.
std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class AdoTest : public fw6_testing::DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    // Name is COLLATE NOCASE, which the case-blind comparisons below rely on; ID INTEGER PRIMARY
    // KEY numbers inserted rows itself.
    path = MakeDatabase("jobs.mdb", "create table Jobs (ID INTEGER PRIMARY KEY, Name TEXT COLLATE NOCASE, Time TEXT)");
    // The connection name "Jobs" matters: a later test opens a second connection with this same
    // name and path.
    connection = Open(path, "Jobs");
  }
  // Each call makes a new statement with no owner, attached to the fixture connection; the caller
  // keeps it alive while reading its DataSet.
  TOwned<CSQLStatement> Statement(const std::string& text) {
    TOwned<CSQLStatement> s(New<CSQLStatement>(nullptr));
    s->SetConnection(connection.get());
    s->SetText(text);
    return s;
  }
  // where is appended directly, so it must begin with a space, as in " where Name='FIRST'"; the
  // default counts every row. The count is read from the first field of the result.
  int Count(const std::string& where = "") {
    auto s = Statement("select count(*) from Jobs" + where);
    s->Run();
    return int(s->DataSet()->Fields(0).AsInteger());
  }
  std::string path;
  TOwned<CAbstractADOConnection> connection;
};

TEST_F(AdoTest, StatementsOpenSelectsAndExecuteTheRest) {
  // Description is the bracketed path followed by the bracketed connection name.
  EXPECT_EQ(connection->Descriptor()->Description, "[" + path + "][Jobs]");
  EXPECT_EQ(connection->Descriptor()->DatabaseType, dbtMSAccess);
  auto insert = Statement("insert into Jobs (Name, Time) values (:Name, '12:30')");
  // Only :Name becomes a parameter; the colon inside the quoted '12:30' is not taken for one.
  ASSERT_EQ(insert->Parameters()->Count(), 1);  // '12:30' is a literal
  EXPECT_EQ(insert->Parameters()->Name(0), "Name");
  insert->Parameters()->SetValue(0, Variant(std::string("first")));
  insert->Run();
  // A statement that returns no rows leaves its data set inactive; the select below leaves it
  // active on its first row.
  EXPECT_FALSE(insert->DataSet()->Active());

  auto select = Statement("SELECT Name, Time from Jobs");
  select->Run();
  ASSERT_TRUE(select->DataSet()->Active());
  EXPECT_EQ(select->DataSet()->FieldByName("Name").AsString(), "first");
  EXPECT_EQ(select->DataSet()->FieldByName("Time").AsString(), "12:30");
  // 'FIRST' matches the stored 'first' through the NOCASE collation.
  EXPECT_EQ(Count(" where Name='FIRST'"), 1);  // text compares without case

  // Only the letter case changes: still a new statement with a new parameter.
  auto where = Statement("select * from Jobs where Name=:n");
  where->SetText("select * from Jobs where Name=:N");
  // The parameter list is rebuilt for the new text and reports "N", so names differing only in
  // case are not treated as the same text.
  EXPECT_EQ(where->Parameters()->Name(0), "N");
}

TEST_F(AdoTest, FailuresNameTheStatementOrParameter) {
  // The message starts with the database's own error and ends with CRLF, "SQL: " and the statement
  // text.
  const std::string bad = ErrorOf([&] { connection->ExecuteSql("insert into Nope values (1)"); });
  EXPECT_NE(bad.find("no such table"), std::string::npos) << bad;
  // Everything from the first CRLF on must be exactly the SQL line, so nothing else follows it.
  EXPECT_EQ(bad.substr(bad.find("\r\n")), "\r\nSQL: insert into Nope values (1)");

  auto insert = Statement("insert into Jobs (ID) values (:ID)");
  // Forcing the integer kind makes binding the string "abc" fail on Run; the message names the
  // parameter and no row is inserted.
  insert->Parameters()->SetKind(0, int(TFieldType::ftInteger));
  insert->Parameters()->SetValue(0, Variant(std::string("abc")));
  const std::string parameter = ErrorOf([&] { insert->Run(); });
  EXPECT_NE(parameter.find("\r\nParameter: ID"), std::string::npos) << parameter;
  EXPECT_EQ(Count(), 0);

  // A second connection, named "Reader", on the same file; its mode is set before Open so it
  // applies when the file is opened.
  TOwned<CAbstractADOConnection> reader(OpenADOConnection(nullptr, dbtMSAccess, path, "", "", "Reader"));
  reader->AdoConnection().SetMode(ado::TConnectMode::cmRead);
  reader->Open();
  const std::string readOnly = ErrorOf([&] { reader->ExecuteSql("insert into Jobs (Name) values ('x')"); });
  // rfind with position 0 is a starts-with test; the next check requires more detail after that
  // first line.
  EXPECT_EQ(readOnly.rfind("Cannot write to a read-only database.\r\n", 0), 0u) << readOnly;
  EXPECT_GT(readOnly.size(), std::string("Cannot write to a read-only database.\r\n").size());
  EXPECT_EQ(Count(), 0);
}

TEST_F(AdoTest, QuotedTextsMeanTheTextInSqlite) {
  CAbstractDBEngine* engine = connection->Engine();
  // Each text, wrapped by QuoteString and evaluated by the database, must read back unchanged:
  // empty, single and double quotes, backticks, mixed and doubled quotes.
  for (const std::string text : {"", "it's", "\"q\"", "a`b\"c'd", "\"", "`", "x\"\"y"}) {
    auto s = Statement("select " + engine->QuoteString(text) + " as v");
    s->Run();
    EXPECT_EQ(s->DataSet()->Fields(0).AsString(), text) << engine->QuoteString(text);
  }
  auto now = Statement("select " + engine->NowLiteral() + " as v");
  now->Run();
  // NowLiteral must evaluate to a 19-character timestamp.
  EXPECT_EQ(now->DataSet()->Fields(0).AsString().size(), 19u);  // "YYYY-MM-DD hh:mm:ss"
}

TEST_F(AdoTest, NestedTransactionsCommitOnceAndRollBackWhole) {
  // A separate connection on the same file, used to see what the fixture connection has committed.
  TOwned<CAbstractADOConnection> other = Open(path, "Other");
  connection->BeginTransaction();
  connection->BeginTransaction();
  connection->ExecuteSql("insert into Jobs (Name) values ('a')");
  // With depth two, the inner commit keeps the transaction open on both levels, as the next two
  // checks show; only the outer commit ends it.
  connection->CommitTransaction();
  EXPECT_TRUE(connection->InTransaction());
  EXPECT_TRUE(connection->AdoConnection().InTransaction());
  connection->CommitTransaction();
  EXPECT_FALSE(connection->AdoConnection().InTransaction());
  // Reads through "other", not the fixture connection, so the count shows what is visible outside
  // the transaction.
  auto seen = [&] {
    TOwned<CSQLStatement> s(New<CSQLStatement>(nullptr));
    s->SetConnection(other.get());
    s->SetText("select count(*) from Jobs");
    s->Run();
    return s->DataSet()->Fields(0).AsInteger();
  };
  EXPECT_EQ(seen(), 1);

  connection->BeginTransaction();
  connection->BeginTransaction();
  connection->ExecuteSql("insert into Jobs (Name) values ('b')");
  // One rollback at depth two ends the whole transaction and discards 'b', leaving only the
  // committed 'a'.
  connection->RollbackTransaction();
  EXPECT_FALSE(connection->InTransaction());
  EXPECT_EQ(Count(), 1);
}

TEST_F(AdoTest, ANameIsSharedOnlyByTheSameDatabase) {
  // Same path and same name: the insert made through it is visible to the fixture's Count.
  TOwned<CAbstractADOConnection> same = Open(path, "Jobs");
  same->ExecuteSql("insert into Jobs (Name) values ('shared')");
  EXPECT_EQ(Count(), 1);

  const std::string otherPath = MakeDatabase("other.mdb", "create table Jobs (ID INTEGER PRIMARY KEY)");
  // Same name "Jobs" but a different file: Open and ExecuteSql both throw, and the unchanged count
  // shows nothing ran on jobs.mdb.
  TOwned<CAbstractADOConnection> other(OpenADOConnection(nullptr, dbtMSAccess, otherPath, "", "", "Jobs"));
  EXPECT_THROW(other->Open(), CDBException);
  EXPECT_THROW(other->ExecuteSql("delete from Jobs"), CDBException);
  EXPECT_EQ(Count(), 1);
}

TEST_F(AdoTest, CreateDatabaseMakesItsFolderAndNeverReplacesAFile) {
  CAbstractDBEngine* engine = connection->Engine();
  TOwned<CDatabaseDescriptor> descriptor(New<CDatabaseDescriptor>());
  // Two folders on this path do not exist yet; CreateDatabase has to make them.
  descriptor->Path = root / "new/folder/made.mdb";
  engine->CreateDatabase(*descriptor);
  TOwned<CAbstractADOConnection> made = Open(descriptor->Path, "Made");
  EXPECT_TRUE(made->GetConnected());
  made->Close();

  const std::string before = FileBytes(path);
  descriptor->Path = path;
  // Creating over an existing file must fail with a message beginning "Could not create database
  // '<path>'" and leave its bytes unchanged.
  const std::string error = ErrorOf([&] { engine->CreateDatabase(*descriptor); });
  EXPECT_EQ(error.rfind("Could not create database '" + path + "'\r", 0), 0u) << error;
  EXPECT_EQ(FileBytes(path), before);
}

TEST_F(AdoTest, DesktopTablesKeepTheirTypesKeysAndCaseRule) {
  CAbstractDBEngine* engine = connection->Engine();
  ado::TFieldDefs fields;
  const std::pair<TFieldType, int> types[] = {
      {TFieldType::ftAutoInc, 0}, {TFieldType::ftString, 30}, {TFieldType::ftSmallint, 0},
      {TFieldType::ftInteger, 0}, {TFieldType::ftBoolean, 0}, {TFieldType::ftFloat, 0},
      {TFieldType::ftCurrency, 0}, {TFieldType::ftDateTime, 0}, {TFieldType::ftMemo, 0}};
  // Field names come from the numeric type value, "F" followed by int(type), so each name is
  // unique per type.
  for (const auto& [type, size] : types) fields.Add(fw6_testing::Field("F" + std::to_string(int(type)), type, size));
  const std::string key = "F" + std::to_string(int(TFieldType::ftAutoInc));
  const std::string text = "F" + std::to_string(int(TFieldType::ftString));
  // Each index entry is name, field list and flags; the unnamed ixPrimary entry is the key, and
  // IX_Text is unique on the 30-character text field.
  engine->CreateTable("Jobs", "Typed", {{"", key, ado::ixPrimary}, {"IX_Text", text, ado::ixUnique}}, fields);

  TOwned<CObjectList> read(New<CObjectList>());
  // Reading the definitions back must give the same types in the same order, and size 30 for the
  // text field.
  engine->GetFieldDefs("Jobs", "Typed", *read);
  ASSERT_EQ(read->Count(), fields.Count());
  for (int i = 0; i < fields.Count(); ++i) {
    auto* def = static_cast<CDBFieldDef*>(read->Items(i));
    EXPECT_EQ(def->DataType, fields[i].DataType) << def->FieldName;
    if (fields[i].DataType == TFieldType::ftString) {
      EXPECT_EQ(def->DataSize, 30);
    }
  }
  connection->ExecuteSql("insert into Typed (" + text + ") values ('abc')");
  connection->ExecuteSql("insert into Typed (" + text + ") values ('xyz')");
  // 'ABC' breaks the unique index because 'abc' is there already: the index compares text without
  // case.
  EXPECT_NE(ErrorOf([&] { connection->ExecuteSql("insert into Typed (" + text + ") values ('ABC')"); })
                .find("UNIQUE"),
            std::string::npos);
  auto keys = Statement("select " + key + " from Typed order by " + key);
  keys->Run();
  // The auto-increment key numbers the two rows 1 and 2.
  EXPECT_EQ(keys->DataSet()->Fields(0).AsInteger(), 1);
  keys->DataSet()->Next();
  EXPECT_EQ(keys->DataSet()->Fields(0).AsInteger(), 2);

  // An auto-increment field is the key or nothing.
  EXPECT_THROW(engine->CreateTable("Jobs", "Off", {{"", text, ado::ixPrimary}}, fields), CDBException);
  EXPECT_THROW(engine->AddColumn("Jobs", "Jobs", 0, TFieldType::ftAutoInc, "Number"), CDBException);
  // The refused CreateTable leaves no partial Off table behind.
  EXPECT_FALSE(engine->TableExists("Jobs", "Off"));
}

class PropertiesTest : public fw6_testing::DataTest {};

TEST_F(PropertiesTest, WriteReadDeleteAndList) {
  // Section and key columns are NOCASE, so lookups below succeed with any letter case.
  const std::string path = MakeDatabase(
      "props.mdb",
      "create table Properties (SectionName TEXT(50) COLLATE NOCASE, KeyName TEXT(50) COLLATE NOCASE, "
      "KeyValue LONGTEXT, InsertDate DATETIME, UpdateDate DATETIME)");
  TOwned<CAbstractADOConnection> connection = Open(path, "Props");
  TOwned<CDBProperties> properties(New<CDBProperties>(connection.get()));
  // Holds a single quote, double quotes, backticks and a ":x" that looks like a parameter; it must
  // be stored and read back unchanged.
  const std::string tricky = "it's \"quoted\" and `ticked` :x";
  properties->WriteString("General", "Magic", tricky);
  properties->WriteString("General", "Version", "1.2.3.4");
  std::string value;
  properties->ReadString("GENERAL", "MAGIC", value);
  EXPECT_EQ(value, tricky);
  EXPECT_TRUE(properties->ValueExists("general", "version"));
  EXPECT_TRUE(properties->SectionExists("General"));
  EXPECT_FALSE(properties->SectionExists("Other"));

  TOwned<CStringList> list(New<CStringList>()), back(New<CStringList>());
  list->Add("one");
  list->Add("two's");
  properties->WriteStrings("List", *list);
  // The list round-trips through its own section and is compared as a whole text.
  properties->ReadStrings("List", *back);
  EXPECT_EQ(back->GetTextStr(), list->GetTextStr());

  // Reads the raw InsertDate and UpdateDate of a key; the key is spliced into the SQL, so only
  // plain names are passed.
  auto dates = [&](const std::string& key) {
    TOwned<CSQLStatement> s(New<CSQLStatement>(nullptr));
    s->SetConnection(connection.get());
    s->SetText("select InsertDate, UpdateDate from Properties where KeyName='" + key + "'");
    s->Run();
    return std::make_pair(s->DataSet()->Fields(0).AsString(), s->DataSet()->Fields(1).AsString());
  };
  EXPECT_EQ(dates("Version").first.size(), 19u);
  // A first write sets both dates to the same 19-character value.
  EXPECT_EQ(dates("Version").first, dates("Version").second);
  // Backdating UpdateDate lets the rewrite below show that writing an existing key refreshes it
  // while InsertDate stays set.
  connection->ExecuteSql("update Properties set UpdateDate='2001-01-01 00:00:00' where KeyName='Version'");
  properties->WriteString("General", "Version", "2.0.0.0");
  EXPECT_NE(dates("Version").second, "2001-01-01 00:00:00");
  EXPECT_EQ(dates("Version").first.size(), 19u);

  properties->DeleteKey("General", "Magic");
  EXPECT_FALSE(properties->ValueExists("General", "Magic"));
  properties->ReadString("General", "Version", value);
  EXPECT_EQ(value, "2.0.0.0");
  // Erasing a section removes all of its keys, so the section no longer exists.
  properties->EraseSection("List");
  EXPECT_FALSE(properties->SectionExists("List"));
}

}  // namespace
