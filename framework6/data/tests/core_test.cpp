/*
 * Checks data-layer pieces that need no database file: CObjectID values, field-type names and date
 * macros, and the dialect texts of CADOAccessEngine and CADOSQLServerEngine. The dialect texts
 * cover quoting, literals and column types. The server engine's schema statements are captured
 * with CRecording, which appends each statement text to Statements instead of running it. This
 * lets the tests compare exact SQL and prove that a rejected name produced no statement at all.
 * The last test checks the connection strings and descriptors built for server connections.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework6/data/ado.h"
#include "framework6/data/entities.h"
#include "fw6_data_test_support.h"
#include "recording_engine.h"

using namespace fw6;

namespace {

class DataCoreTest : public fw6_testing::FrameworkTest {};

TEST_F(DataCoreTest, ObjectIdentifiers) {
  TOwned<CObjectID> id(New<CObjectID>()), other(New<CObjectID>());
  int changes = 0;
  // Counts OnChange calls; over the whole sequence below it must fire exactly once.
  id->OnChange = [&](CObjectID*) { ++changes; };
  id->SetAsString("42");
  EXPECT_EQ(id->ID, 42);
  EXPECT_EQ(id->GetAsString(), "42");
  // This text leaves the ID null and it reads back as "0", while "4x" throws instead.
  id->SetAsString("aaaaaaaaaaaaaaaa");
  EXPECT_TRUE(id->IsNull());
  EXPECT_EQ(id->GetAsString(), "0");
  EXPECT_THROW(id->SetAsString("4x"), Exception);

  // Far apart, the order still holds.
  id->ID = INT32_MAX;
  // INT32_MAX minus -5 overflows a 32-bit int, so a Compare that subtracted would get the sign
  // wrong here.
  other->ID = -5;
  EXPECT_GT(id->Compare(other.get()), 0);
  EXPECT_LT(other->Compare(id.get()), 0);
  EXPECT_FALSE(id->Equals(other.get()));
  // Assign copies the ID; equal IDs must also give equal hash codes.
  other->Assign(id.get());
  EXPECT_TRUE(id->Equals(other.get()));
  EXPECT_EQ(id->HashCode(), other->HashCode());
  id->Clear();
  EXPECT_TRUE(id->IsNull());
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(EmptyObjectID()->IsNull());
  // BitMask(n) is 1 shifted left n places: 0 gives 1, 31 gives the top bit 0x80000000.
  EXPECT_EQ(BitMask(0), 1u);
  EXPECT_EQ(BitMask(31), 0x80000000u);
}

TEST_F(DataCoreTest, FieldTypesByNameAndDateMacros) {
  EXPECT_EQ(FieldTypeFromName("unknown"), TFieldType::ftUnknown);
  // Lookup ignores case ("widestring", "FMTBcd") but needs the full name ("Strin" fails).
  EXPECT_EQ(FieldTypeFromName("SMALLINT"), TFieldType::ftSmallint);
  EXPECT_EQ(FieldTypeFromName("widestring"), TFieldType::ftWideString);
  EXPECT_EQ(FieldTypeFromName("FMTBcd"), TFieldType::ftFMTBcd);
  EXPECT_EQ(FieldTypeFromName("FixedWideChar"), TFieldType::ftUnknown);  // past the 38
  EXPECT_EQ(FieldTypeFromName("Strin"), TFieldType::ftUnknown);
  // Every one of the first 38 types survives the round trip name to type and back.
  for (int i = 0; i < 38; ++i) EXPECT_EQ(FieldTypeFromName(FieldTypeName(TFieldType(i))), TFieldType(i)) << i;

  TOwned<CDBFieldDef> date(New<CDBFieldDef>()), text(New<CDBFieldDef>());
  date->AssignFieldDef(fw6_testing::Field("Day", TFieldType::ftDate));
  text->AssignFieldDef(fw6_testing::Field("Name", TFieldType::ftString, 20));
  // A date field gets 14 macros from "#today" to "#lastyear"; a text field gets none and takes its
  // DataSize from the field's Size.
  ASSERT_EQ(date->Macros()->Count(), 14);
  EXPECT_EQ(date->Macros()->Get(0), "#today");
  EXPECT_EQ(date->Macros()->Get(8), "#quarter1");
  EXPECT_EQ(date->Macros()->Get(13), "#lastyear");
  EXPECT_EQ(text->Macros()->Count(), 0);
  EXPECT_EQ(text->DataSize, 20);
}

TEST_F(DataCoreTest, DialectTexts) {
  // Both engines are built with no owner and no connection; quoting and type texts need neither.
  TOwned<CADOAccessEngine> access(New<CADOAccessEngine>(nullptr));
  TOwned<CADOSQLServerEngine> server(New<CADOSQLServerEngine>(nullptr));
  // Single quotes are doubled; double quotes and backticks become char(34) and char(96), joined
  // with || for the desktop engine and + for the server.
  struct Quote {
    std::string text, access, server;
  } quotes[] = {
      {"", "''", "''"},
      {"it's", "'it''s'", "'it''s'"},
      {"\"q\"", "char(34) || 'q' || char(34)", "char(34) + 'q' + char(34)"},
      {"a`b", "'a' || char(96) || 'b'", "'a' + char(96) + 'b'"},
      {"\"", "char(34)", "char(34)"},
  };
  for (const Quote& q : quotes) {
    EXPECT_EQ(access->QuoteString(q.text), q.access) << q.text;
    EXPECT_EQ(server->QuoteString(q.text), q.server) << q.text;
  }
  EXPECT_EQ(access->QuoteName("dbo.Jobs"), "[dbo.Jobs]");
  // The server engine splits at the dot and brackets only the last part; the desktop engine
  // brackets the whole name.
  EXPECT_EQ(server->QuoteName("dbo.Jobs"), "dbo.[Jobs]");
  EXPECT_EQ(server->QuoteName("Jobs"), "[Jobs]");
  // A schema part holding statement text is refused.
  EXPECT_THROW(server->QuoteName("x;drop table y;--.Jobs"), CDBException);
  for (CAbstractDBEngine* engine : std::vector<CAbstractDBEngine*>{access.get(), server.get()}) {
    try {
      engine->QuoteName("a] drop table x; [");
      ADD_FAILURE() << "accepted";
    } catch (const CDBException& e) {
      // Both engines refuse a name holding a closing bracket, quoting it as given in the message.
      EXPECT_EQ(e.Message(), "Invalid name 'a] drop table x; ['");
    }
  }
  EXPECT_EQ(access->DateLiteral("2024-01-31 12:30:00"), "'2024-01-31 12:30:00'");
  EXPECT_EQ(server->DateLiteral("2024-01-31"), "'2024-01-31'");
  EXPECT_EQ(access->NowLiteral(), "datetime('now','localtime')");
  EXPECT_EQ(server->NowLiteral(), "getdate()");
  EXPECT_EQ(access->WildcardChar(), "%");

  struct Type {
    TFieldType type;
    int size;
    std::string access, server;
  } types[] = {
      {TFieldType::ftString, 40, "TEXT(40)", "CHAR(40)"},    {TFieldType::ftSmallint, 0, "SHORT", "SMALLINT "},
      {TFieldType::ftInteger, 0, "LONG", "INT "},            {TFieldType::ftBoolean, 0, "BIT", "BIT"},
      {TFieldType::ftFloat, 0, "DOUBLE", "FLOAT "},          {TFieldType::ftCurrency, 0, "CURRENCY", "MONEY"},
      {TFieldType::ftDate, 0, "DATETIME", "DATETIME"},       {TFieldType::ftTime, 0, "DATETIME", "DATETIME"},
      {TFieldType::ftDateTime, 0, "DATETIME", "DATETIME"},
      {TFieldType::ftAutoInc, 0, "INTEGER PRIMARY KEY AUTOINCREMENT", "INT IDENTITY"},
      {TFieldType::ftMemo, 0, "LONGTEXT", "TEXT"},
  };
  for (const Type& t : types) {
    EXPECT_EQ(access->FieldTypeSql(t.type, t.size), t.access) << int(t.type);
    EXPECT_EQ(server->FieldTypeSql(t.type, t.size), t.server) << int(t.type);
  }
  // Types with no mapping throw rather than produce SQL.
  EXPECT_THROW(access->FieldTypeSql(TFieldType::ftBlob, 0), CDBException);
  EXPECT_THROW(server->FieldTypeSql(TFieldType::ftWideString, 10), CDBException);
}

using CRecordingSQLServerEngine = fw6_testing::CRecording<CSQLServerEngine>;

TEST_F(DataCoreTest, SqlServerStatements) {
  TOwned<CRecordingSQLServerEngine> engine(New<CRecordingSQLServerEngine>(nullptr));
  ado::TFieldDefs fields;
  fields.Add(fw6_testing::Field("ID", TFieldType::ftAutoInc));
  fields.Add(fw6_testing::Field("Name", TFieldType::ftString, 20, true));
  fields.Add(fw6_testing::Field("Note", TFieldType::ftMemo));
  // Index fields are a semicolon list; flags 0 makes a plain index.
  engine->CreateTable("db", "dbo.Jobs", {{"", "ID", ado::ixPrimary}, {"IX_Name", "Name;Note", ado::ixUnique},
                                         {"IX_Note", "Note", 0}},
                      fields);
  engine->AddColumn("db", "Jobs", 10, TFieldType::ftString, "Extra");
  engine->DropColumn("db", "Jobs", "Extra");
  engine->AlterColumn("db", "Jobs", 40, TFieldType::ftString, "name", "Name");
  // The table name is bracketed in create table but written raw in create index. Required and
  // auto-increment fields get "not null", the memo gets "null", and the column list becomes
  // "Name,Note". The alter column uses the "name" argument as written, without brackets.
  EXPECT_EQ(engine->Statements,
            (std::vector<std::string>{
                "create table dbo.[Jobs] ([ID] INT IDENTITY not null , [Name] CHAR(20) not null , [Note] TEXT null  "
                "primary key (ID) )",
                "create unique  index IX_Name on dbo.Jobs (Name,Note )",
                "create index IX_Note on dbo.Jobs (Note )",
                "alter table [Jobs] add [Extra] CHAR(10)",
                "alter table [Jobs] drop column [Extra]",
                "alter table [Jobs] alter column name CHAR(40)",
            }));

  // A first index that is neither unnamed nor primary makes no index.
  engine->Statements.clear();
  // Only the create table statement is recorded: no primary key clause and no index statement.
  engine->CreateTable("db", "T", {{"IX_A", "A", ado::ixUnique}}, fields);
  ASSERT_EQ(engine->Statements.size(), 1u);
  EXPECT_EQ(engine->Statements[0].find("primary key"), std::string::npos);

  // Names written as given come from the schema: refused before any statement.
  struct Bad {
    ado::TIndexDefs indexes;
    std::string message;
  } bad[] = {{{{"", "ID", ado::ixPrimary}, {"IX x", "Name", 0}}, "Invalid name 'IX x'"},
             {{{"", "ID);drop table T;--", ado::ixPrimary}}, "Invalid name 'ID)'"},
             {{{"", "ID", ado::ixPrimary}, {"IX", "Name;", 0}}, "Invalid name ''"}};
  // Each case must throw its message and leave Statements empty, so checking comes before any
  // statement runs.
  for (const Bad& b : bad) {
    engine->Statements.clear();
    try {
      engine->CreateTable("db", "T", b.indexes, fields);
      ADD_FAILURE() << b.message;
    } catch (const CDBException& e) {
      EXPECT_EQ(e.Message(), b.message);
    }
    EXPECT_TRUE(engine->Statements.empty()) << b.message;
  }
  engine->Statements.clear();
  // Column names with spaces are refused in AlterColumn too, before any statement.
  EXPECT_THROW(engine->AlterColumn("db", "T", 5, TFieldType::ftString, "a b", "A B"), CDBException);
  EXPECT_TRUE(engine->Statements.empty());
}

TEST_F(DataCoreTest, SqlServerConnections) {
  // An empty user gives Integrated Security=SSPI and no credentials; a named user gets User ID and
  // a double-quoted Password, even when empty, keeping "p;w" whole.
  EXPECT_EQ(CADOSQLServerEngine::BuildConnectionString("srv", "db", "", ""),
            "Provider=SQLOLEDB.1;Data Source=srv;Initial Catalog=db;Integrated Security=SSPI;"
            "Persist Security Info=True;Auto Translate=False;");
  EXPECT_EQ(CADOSQLServerEngine::BuildConnectionString("srv", "db", "", "sa"),
            "Provider=SQLOLEDB.1;Data Source=srv;Initial Catalog=db;Persist Security Info=True;"
            "Auto Translate=False;User ID=sa;Password=\"\";");
  EXPECT_EQ(CADOSQLServerEngine::BuildConnectionString("srv", "db", "p;w", "sa"),
            "Provider=SQLOLEDB.1;Data Source=srv;Initial Catalog=db;Persist Security Info=True;"
            "Auto Translate=False;User ID=sa;Password=\"p;w\";");

  TOwned<CAbstractADOConnection> connection(
      OpenADOConnection(nullptr, dbtMSSQLServer, "srv", "pw", "sa", "Stats"));
  EXPECT_EQ(connection->Descriptor()->Description, "[srv][Stats]");
  // The database name becomes Initial Catalog, and here the password appears without quotes.
  EXPECT_EQ(connection->AdoConnection().ConnectionString(),
            "Provider=SQLOLEDB.1;Data Source=srv;Initial Catalog=Stats;Persist Security Info=True;"
            "Auto Translate=False;User ID=sa;Password=pw;");
  try {
    // Open is expected to fail with the provider's message, and the descriptor keeps its server
    // type afterwards.
    connection->Open();
    ADD_FAILURE() << "opened";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Provider cannot be found. It may not be properly installed.");
  }
  EXPECT_EQ(connection->Descriptor()->DatabaseType, dbtMSSQLServer);
  // Every other database type is refused by OpenADOConnection itself, before any connection
  // exists.
  for (TDatabaseType type : {dbtDefault, dbtParadox, dbtOther}) {
    try {
      OpenADOConnection(nullptr, type, "srv", "", "", "db");
      ADD_FAILURE() << type;
    } catch (const CDBException& e) {
      EXPECT_EQ(e.Message(), "Database type not supported");
    }
  }
}

}  // namespace
