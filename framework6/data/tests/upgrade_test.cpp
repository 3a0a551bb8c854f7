/*
 * Runs CDBUpgradeProcessor from a schema database into a target database and checks the target's
 * columns, rows, indexes and Properties. The schema database describes tables in Tables, FieldDefs
 * and IndexDefs, holds rows for Jobs in RumboInit_Jobs, and holds the properties to copy. SetUp
 * builds schema.mdb from kSchema. Each test then calls UseTarget to make target.mdb, optionally
 * with existing tables, and Upgrade to run the processor. Status texts are collected into
 * statuses, each followed by "|".
 */
#include <gtest/gtest.h>

#include <string>

#include "framework6/data/db_properties.h"
#include "framework6/data/db_upgrade.h"
#include "fw6_data_test_support.h"
#include "platform/database/table.h"

using namespace fw6;

namespace {

// Properties and Jobs are processed, Skipped is not; Jobs starts with two rows.
const char* kSchema = R"(
create table Tables (TableID LONG, TableName TEXT(50), AutoProcessing SHORT);
create table FieldDefs (TableID LONG, FieldID LONG, FieldName TEXT(50), DataType TEXT(30), Size LONG,
                        Precision LONG, Required BIT);
create table IndexDefs (TableID LONG, IndexID LONG, IndexName TEXT(50), FieldNames TEXT(200), [Primary] BIT,
                        [Unique] BIT, CaseInsensitive BIT, Descending BIT);
create table Properties (SectionName TEXT(50), KeyName TEXT(50), KeyValue LONGTEXT, InsertDate DATETIME,
                         UpdateDate DATETIME);
create table RumboInit_Jobs (Name TEXT(20), Pages LONG, Wide TEXT(30));
insert into Tables values (1, 'Properties', 1), (2, 'Jobs', 1), (3, 'Skipped', 0);
insert into FieldDefs values (1, 1, 'SectionName', 'String', 50, 0, 1), (1, 2, 'KeyName', 'String', 50, 0, 1),
  (1, 3, 'KeyValue', 'Memo', 0, 0, 0), (1, 4, 'InsertDate', 'DateTime', 0, 0, 0),
  (1, 5, 'UpdateDate', 'DateTime', 0, 0, 0),
  (2, 1, 'ID', 'AutoInc', 0, 0, 1), (2, 2, 'Name', 'String', 20, 0, 1), (2, 3, 'Pages', 'Integer', 0, 0, 0),
  (2, 4, 'Wide', 'String', 30, 0, 0),
  (3, 1, 'Anything', 'Integer', 0, 0, 0);
insert into IndexDefs values (2, 1, '', 'ID', 1, 1, 0, 0), (2, 2, 'IX_JobsName', 'Name', 0, 1, 1, 0),
  (2, 3, 'IX_JobsPages', 'Pages;Name', 0, 0, 0, 1);
insert into RumboInit_Jobs values ('alpha', 3, 'a'), ('beta', 5, 'b');
insert into Properties (SectionName, KeyName, KeyValue) values ('General', 'Magic', 'RUMBO'),
  ('General', 'Version', '2.1.0.7'), ('General', 'Description', 'Jobs database');
)";

class UpgradeTest : public fw6_testing::DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    schema = Open(MakeDatabase("schema.mdb", kSchema), "Schema");
  }
  // Must run before Upgrade, which hands target to the processor.
  void UseTarget(const std::string& sql = {}) { target = Open(MakeDatabase("target.mdb", sql), "Target"); }
  // prepare lets a test set handlers such as OnStep before Execute runs.
  void Upgrade(const std::function<void(CDBUpgradeProcessor&)>& prepare = {}) {
    TOwned<CDBUpgradeProcessor> processor(New<CDBUpgradeProcessor>(nullptr));
    processor->SchemaConnection = schema.get();
    processor->TargetConnection = target.get();
    processor->OnStatus = [this](CExecutableComponent*, const std::string& text) { statuses += text + "|"; };
    if (prepare) prepare(*processor);
    processor->Execute();
  }
  // "Name DECLARED;..." of the target table, or "" when it is absent.
  std::string Columns(const std::string& table) {
    // An absent table gives "" without opening anything.
    if (!target->Engine()->TableExists("Target", table)) return "";
    ado::TADOTable data;
    data.SetConnection(&target->AdoConnection());
    data.SetTableName(table);
    data.Open();
    std::string text;
    for (int i = 0; i < data.FieldDefs().Count(); ++i)
      text += data.FieldDefs()[i].Name + " " + data.FieldDefs()[i].DeclaredType + ";";
    return text;
  }
  std::string Rows(const std::string& sql) {
    TOwned<CSQLStatement> s(New<CSQLStatement>(nullptr));
    s->SetConnection(target.get());
    s->SetText(sql);
    s->Run();
    std::string text;
    for (ado::TDataSet* d = s->DataSet(); !d->Eof(); d->Next()) {
      // Fields are joined by commas and each row ends with ";"; a null field reads as empty, as in
      // "7,kept name,w,;".
      for (int i = 0; i < d->FieldCount(); ++i) text += (i ? "," : "") + d->Fields(i).AsString();
      text += ";";
    }
    return text;
  }
  std::string Property(const std::string& key) {
    TOwned<CDBProperties> properties(New<CDBProperties>(target.get()));
    std::string value;
    properties->ReadString("General", key, value, false, "<none>");
    return value;
  }
  TOwned<CAbstractADOConnection> schema, target;
  std::string statuses;
};

TEST_F(UpgradeTest, EmptyTargetGetsTablesRowsAndIdentityAndASecondRunChangesNothing) {
  UseTarget();
  Upgrade();
  // Skipped has AutoProcessing 0, so only Properties and Jobs are made.
  EXPECT_EQ(statuses, "Processing database...|Done|");
  const std::string jobs = Columns("Jobs");
  EXPECT_EQ(jobs, "ID INTEGER;Name TEXT(20);Pages LONG;Wide TEXT(30);");
  EXPECT_EQ(Columns("Skipped"), "");
  // The RumboInit_Jobs rows land in Jobs, numbered 1 and 2 by the key.
  EXPECT_EQ(Rows("select ID, Name, Pages from Jobs order by ID"), "1,alpha,3;2,beta,5;");
  EXPECT_THROW(target->ExecuteSql("insert into Jobs (Name) values ('ALPHA')"), Exception);  // unique, any case
  // The Descending flag puts DESC on every field of its index; the unnamed primary index is the
  // rowid key and has no entry here.
  EXPECT_EQ(Rows("select name, sql from sqlite_schema where type = 'index' order by name"),
            "IX_JobsName,CREATE UNIQUE INDEX IX_JobsName on Jobs (Name );"
            "IX_JobsPages,CREATE INDEX IX_JobsPages on Jobs (Pages DESC,Name DESC );");
  EXPECT_EQ(Property("Magic"), "RUMBO");
  EXPECT_EQ(Property("Version"), "2.1.0.7");
  EXPECT_EQ(Property("Description"), "Jobs database");

  const std::string properties = Columns("Properties");
  // A second run over an up-to-date target must change neither columns nor rows.
  Upgrade();
  EXPECT_EQ(Columns("Jobs"), jobs);
  EXPECT_EQ(Columns("Properties"), properties);
  EXPECT_EQ(Rows("select ID, Name, Pages from Jobs order by ID"), "1,alpha,3;2,beta,5;");
}

TEST_F(UpgradeTest, ChangedFieldsAreAlteredAddedOrLeftAlone) {
  // The target's key is a plain integer, its wide field a string of the
  // same size, its name narrower (and indexed, unique and in a pair), and
  // Pages missing.
  UseTarget(
      "create table Jobs (ID INTEGER PRIMARY KEY, Name TEXT(10) COLLATE NOCASE, Wide TEXT(30));"
      "create unique index IX_JobsName on Jobs (Name); create index IX_JobsPair on Jobs (Wide DESC, Name DESC);"
      "insert into Jobs values (7, 'kept name', 'w');");
  // Name is widened to 40 and Wide becomes WideString of the same size.
  schema->ExecuteSql("update FieldDefs set Size=40 where TableID=2 and FieldName='Name'");
  schema->ExecuteSql("update FieldDefs set DataType='WideString' where TableID=2 and FieldName='Wide'");
  Upgrade();
  // Name is rebuilt after the untouched columns, Pages is appended, and Wide and the plain integer
  // key stay as they were.
  EXPECT_EQ(Columns("Jobs"), "ID INTEGER;Wide TEXT(30);Name TEXT(40);Pages LONG;");
  // The existing row keeps its values, and the new Pages column is null.
  EXPECT_EQ(Rows("select ID, Name, Wide, Pages from Jobs"), "7,kept name,w,;");
  EXPECT_EQ(Property("Version"), "2.1.0.7");
  // The indexes over the altered column are there again, on the new column,
  // in their order.
  EXPECT_EQ(Rows("select name, sql from sqlite_schema where type = 'index' order by name"),
            "IX_JobsName,CREATE UNIQUE INDEX IX_JobsName on Jobs (Name );"
            "IX_JobsPair,CREATE INDEX IX_JobsPair on Jobs (Wide DESC,Name DESC );");
  // The rebuilt unique index still ignores case.
  EXPECT_THROW(target->ExecuteSql("insert into Jobs (ID, Name) values (8, 'KEPT NAME')"), Exception);
}

TEST_F(UpgradeTest, AbortAfterTheFirstTableWritesNoVersion) {
  UseTarget();
  // Aborting at the first step leaves Properties made but Jobs not, and no Version written.
  Upgrade([](CDBUpgradeProcessor& p) { p.OnStep = [&p](CExecutableComponent*) { p.Abort(); }; });
  EXPECT_NE(Columns("Properties"), "");
  EXPECT_EQ(Columns("Jobs"), "");
  EXPECT_EQ(Property("Version"), "<none>");
}

TEST_F(UpgradeTest, AFailedCopyLeavesTheTableAsItWas) {
  // 'many' in Pages cannot become an integer, so copying Jobs fails.
  UseTarget(
      "create table Jobs (ID INTEGER PRIMARY KEY, Name TEXT(20) COLLATE NOCASE, Pages TEXT(10), Wide TEXT(30));"
      "insert into Jobs values (1, 'a', '12', 'x'), (2, 'b', 'many', 'y');");
  const std::string before = Columns("Jobs");
  EXPECT_THROW(Upgrade(), Exception);
  // After the failure the table keeps its columns and rows, and no Version is written.
  EXPECT_EQ(Columns("Jobs"), before);
  EXPECT_EQ(Rows("select ID, Name, Pages, Wide from Jobs order by ID"), "1,a,12,x;2,b,many,y;");
  EXPECT_EQ(Property("Version"), "<none>");
}

}  // namespace
