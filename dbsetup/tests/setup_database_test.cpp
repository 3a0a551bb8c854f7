/*
 * Google Test cases that drive CTarvoDBUtils::SetupDatabase and the fw7 database builder against a
 * data file kept under the fixture's machine root. SetupDatabaseTest holds the template, schema
 * and data paths, runs setup, and reads or writes the data file through a fresh client connection
 * on each call. Rows come back as "|"-joined fields, one line per row. The tests expect setup to
 * return 1 when it creates the file, 2 when it upgrades it and 0 when nothing changes, then check
 * rows, indexes and the files left in the folder. DatabaseBuilderTest writes schema files for each
 * build and runs the builder directly, with an optional hook that sees the builder before Execute.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "dbsetup/schema_files.h"
#include "dbsetup/tarvo_db_utils.h"
#include "framework7/data/db_builder.h"
#include "testing/machine_root_fixture.h"
#include "testing/usage_schema.h"

using dbsetup::CTarvoDBUtils;
using dbsetup::kDefaultDatabasePassword;

namespace {

class SetupDatabaseTest : public testing_support::MachineRootTest {
 protected:
  // Uses whatever templateFile and schemaFile hold at call time; several tests reassign them
  // before calling.
  std::uint8_t RunSetup(const std::string& password = kDefaultDatabasePassword) {
    return CTarvoDBUtils::SetupDatabase(templateFile, schemaFile, dataFile, "", password, false);
  }
  // Opens its own connection on every call, so it sees the file as a setup run left it. A null
  // field renders as empty text, so rows (1, NULL) and (2, 'PDF') give "1|\n2|PDF\n".
  std::string Rows(const std::string& sql) {
    statslib::CTarvoDBClient client(nullptr);
    client.Connect(CTarvoDBUtils::BuildConnectionString(dataFile, "", kDefaultDatabasePassword));
    client.OpenQuery(sql);
    std::string text;
    for (; !client.Query().Eof(); client.Query().Next()) {
      // The separator goes before every field except the first, so a row never starts or ends with
      // "|".
      for (int i = 0; i < client.Query().FieldCount(); ++i) text += (i ? "|" : "") + client.Query().Fields(i).AsString();
      text += "\n";
    }
    return text;
  }
  // A failing statement surfaces as an exception, which the tests catch with EXPECT_ANY_THROW.
  void Execute(const std::string& sql) {
    statslib::CTarvoDBClient client(nullptr);
    client.Connect(CTarvoDBUtils::BuildConnectionString(dataFile, "", kDefaultDatabasePassword));
    client.Connection().Execute(sql);
  }
  // Nothing but the data file (or nothing at all) is left in its folder.
  std::vector<std::string> FolderFiles() {
    std::vector<std::string> names;
    // Only file names are kept, not paths, so the result can be compared with literals such as
    // {"Sparlo.sdf"}.
    for (auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    // Sorting makes the comparison independent of the order the directory is listed in.
    std::sort(names.begin(), names.end());
    return names;
  }
  // The default template and schema; tests that build their own schema files point these
  // elsewhere.
  std::string templateFile = testing_support::BinPath("Sparlo.tdf");
  std::string schemaFile = testing_support::BinPath("Sparlo.sch");
  std::string folder = root / "Common Documents";
  std::string dataFile = folder + "/Sparlo.sdf";
  // The folder must exist before FolderFiles runs, because directory_iterator throws on a missing
  // directory.
  void SetUp() override { std::filesystem::create_directories(folder); }
};

TEST_F(SetupDatabaseTest, FirstRunCreatesTheDatabaseAndASecondChangesNothing) {
  ASSERT_EQ(RunSetup(), 1);
  EXPECT_EQ(FolderFiles(), std::vector<std::string>{"Sparlo.sdf"});
  EXPECT_EQ(Rows("select * from Printer"), "1|PDF & Images\n");
  EXPECT_EQ(Rows("select * from PrintOutFormat order by 1"), "1|\n2|PDF\n3|IMAGE\n");
  EXPECT_EQ(Rows("select KeyName, KeyValue from Properties where SectionName = 'General' order by 1"),
            "Signature|Tovik Sparlo usage statistics\nVersion|1.1\n");
  // The default rows the set-up program inserts after creation are there already.
  statslib::CTarvoDBClient client(nullptr);
  client.Connect(CTarvoDBUtils::BuildConnectionString(dataFile, "", kDefaultDatabasePassword));
  // The default printer row with ID 1 already exists, so the test expects this insert to report
  // -1.
  EXPECT_EQ(dbsetup::InsertPrinter(client, 1, "PDF & Images"), -1);
  client.Disconnect();

  // A snapshot of both tables, compared after the second run to show that it wrote nothing.
  std::string before = Rows("select * from Properties") + Rows("select * from Printer");
  EXPECT_EQ(RunSetup(), 0);
  EXPECT_EQ(Rows("select * from Properties") + Rows("select * from Printer"), before);
  // The schema and template were only read: still in their rollback journal.
  EXPECT_FALSE(std::filesystem::exists(schemaFile + "-wal"));
}

TEST_F(SetupDatabaseTest, AnOlderFileIsUpgradedKeepingEveryRow) {
  std::string oldTemplate = root / "old.tdf", oldSchema = root / "old.sch";
  dbsetup::WriteSchemaFiles(testing_support::Version10SchemaText(), oldTemplate, oldSchema, kDefaultDatabasePassword);
  // Builds a version 1.0 file first, so the next RunSetup has an older file to upgrade.
  ASSERT_EQ(CTarvoDBUtils::SetupDatabase(oldTemplate, oldSchema, dataFile, "", kDefaultDatabasePassword, false), 1);
  Execute("insert into Users (UserID, UserName) values (1, 'O''Brien')");
  Execute("insert into UsageHistory (JobID, UserID, PrinterID, PrintOutFormatID, NumOfPages, SparSetting,"
          " IsCheckDocument) values (1, 1, 1, 2, 3, 25, 0)");
  EXPECT_EQ(Rows("select count(*) from sqlite_schema where name = 'UsageDetails'"), "0\n");

  EXPECT_EQ(RunSetup(), 2);
  EXPECT_EQ(Rows("select * from Users"), "1|O'Brien\n");
  EXPECT_EQ(Rows("select count(*) from Printer"), "1\n");  // no default row doubled
  EXPECT_EQ(Rows("select count(*) from UsageDetails"), "0\n");
  // The job kept its figures; its time is the upgrade's, as it was not known.
  EXPECT_EQ(Rows("select JobID, UserID, PrinterID, PrintOutFormatID, NumOfPages, SparSetting, IsCheckDocument,"
                 " length(PrintTime) from UsageHistory"),
            "1|1|1|2|3|25|0|19\n");
  EXPECT_EQ(Rows("select name from sqlite_schema where type = 'index' and tbl_name = 'UsageHistory'"),
            "UsageHistoryByTime\n");
  // No PrintTime is given, so the 19-character value must come from the column's default.
  Execute("insert into UsageHistory (JobID) values (2)");
  EXPECT_EQ(Rows("select length(PrintTime) from UsageHistory where JobID = 2"), "19\n");
  EXPECT_EQ(Rows("select KeyValue from Properties where KeyName = 'Version'"), "1.1\n");
  EXPECT_EQ(RunSetup(), 0);

  // The older set-up leaves the newer file alone.
  const std::string before = Rows("select * from UsageHistory") + Rows("select * from Properties");
  // Running the 1.0 setup on the upgraded 1.1 file must return 0 and leave its rows and properties
  // as they are.
  EXPECT_EQ(CTarvoDBUtils::SetupDatabase(oldTemplate, oldSchema, dataFile, "", kDefaultDatabasePassword, false), 0);
  EXPECT_EQ(Rows("select * from UsageHistory") + Rows("select * from Properties"), before);
}

// A newer schema retypes a column, widens another, adds a NOT NULL column
// with a default and a time stamp; the table is rebuilt with every row, its
// own extra column and index, and the schema's indexes.
TEST_F(SetupDatabaseTest, ChangedColumnsAreRebuiltKeepingRowsIndexesAndExtraColumns) {
  const std::string head = "signature Test\ntable Jobs\ncolumn JobID Int32 notnull\n";
  const std::string oldText = "version 1.0\n" + head +
                              "column Pages Int32\ncolumn Title String 20 notnull\n"
                              "index PK_Jobs JobID primary\nindex JobsByTitle Title unique\n"
                              "table Properties\ncolumn SectionName String 50 notnull\n"
                              "column KeyName String 50 notnull\ncolumn KeyValue String 255\n"
                              "column InsertDate DateTime\ncolumn UpdateDate DateTime\n";
  std::string newText = oldText;
  // "version 1.0" is exactly 11 characters, so only the version word is replaced.
  newText.replace(0, 11, "version 1.1");
  // 19 is the length of "column Pages Int32\n", newline included, so Pages is retyped to Double.
  newText.replace(newText.find("column Pages Int32\n"), 19, "column Pages Double\n");
  // "String 20" is 9 characters, so the Title width becomes 60.
  newText.replace(newText.find("String 20"), 9, "String 60");
  // The new columns go before the first index line, so they belong to table Jobs and not to
  // Properties.
  newText.insert(newText.find("index PK_Jobs"),
                 "column Copies Int32 notnull default=1\ncolumn Added DateTime default=getdate()\n");
  newText.insert(newText.find("table Properties"), "index JobsByAdded Added\n");
  templateFile = root / "v1.tdf";
  schemaFile = root / "v1.sch";
  dbsetup::WriteSchemaFiles(oldText, templateFile, schemaFile, kDefaultDatabasePassword);
  ASSERT_EQ(RunSetup(), 1);
  // A column and an index the schema does not know, which the rebuild must carry over.
  Execute("alter table Jobs add column Note NVARCHAR(10)");
  Execute("create index JobsByPages on Jobs (Pages, Note)");
  Execute("insert into Jobs (JobID, Pages, Title, Note) values (1, 3, 'short', 'n'), (2, NULL, 'x', NULL)");

  templateFile = root / "v2.tdf";
  schemaFile = root / "v2.sch";
  dbsetup::WriteSchemaFiles(newText, templateFile, schemaFile, kDefaultDatabasePassword);
  ASSERT_EQ(RunSetup(), 2);
  EXPECT_EQ(Rows("select JobID, Pages, typeof(Pages), Title, Copies, length(Added), Note from Jobs order by 1"),
            "1|3|real|short|1|19|n\n2||null|x|1|19|\n");
  EXPECT_EQ(Rows("select name from sqlite_schema where type = 'index' and tbl_name = 'Jobs' order by 1"),
            "JobsByAdded\nJobsByPages\nJobsByTitle\n");
  // No object whose name contains this fragment may remain after the rebuild.
  EXPECT_EQ(Rows("select name from sqlite_schema where name like '%rumbo%'"), "");
  // A 60-character title fits only because the column was widened from 20.
  Execute("insert into Jobs (JobID, Title) values (3, '" + std::string(60, 'w') + "')");
  EXPECT_EQ(Rows("select Copies, length(Added) from Jobs where JobID = 3"), "1|19\n");
  EXPECT_ANY_THROW(Execute("insert into Jobs (JobID, Title) values (4, 'SHORT')"));  // still unique, any case
  EXPECT_ANY_THROW(Execute("insert into Jobs (JobID, Title) values (1, 'other')"));  // still the key
  EXPECT_EQ(Rows("select KeyValue from Properties where KeyName = 'Version'"), "1.1\n");
}

TEST_F(SetupDatabaseTest, AFileWithoutPropertiesIsUpgraded) {
  // With Properties dropped, the next run returns 2 and writes the version row again.
  ASSERT_EQ(RunSetup(), 1);
  {
    statslib::CTarvoDBClient client(nullptr);
    client.Connect(CTarvoDBUtils::BuildConnectionString(dataFile, "", kDefaultDatabasePassword));
    client.Connection().Execute("DROP TABLE Properties");
  }
  EXPECT_EQ(RunSetup(), 2);
  EXPECT_EQ(Rows("select count(*) from Printer"), "1\n");
  EXPECT_EQ(Rows("select KeyValue from Properties where KeyName = 'Version'"), "1.1\n");
}

TEST_F(SetupDatabaseTest, FailuresLeaveNoFileWholeOrHalfBuilt) {
  // A missing template.
  templateFile = root / "missing.tdf";
  try {
    RunSetup();
    ADD_FAILURE();
  } catch (const std::exception& e) {
    // The expected message names the missing path inside single quotes.
    EXPECT_EQ(std::string(e.what()), "File '" + templateFile + "' not found.");
  }
  EXPECT_TRUE(FolderFiles().empty());
  templateFile = testing_support::BinPath("Sparlo.tdf");
  // A wrong password: neither template nor schema opens.
  EXPECT_ANY_THROW(RunSetup("wrong"));
  EXPECT_TRUE(FolderFiles().empty());
  // A statement that fails halfway: the first tables were built, then nothing is kept.
  std::string text = testing_support::ShippedSchemaText();
  // The unbalanced default expression makes this table's CREATE statement fail after the earlier
  // tables were built.
  text += "table Broken\ncolumn A Int32 default=(((\n";
  std::string brokenTemplate = root / "b.tdf", brokenSchema = root / "b.sch";
  dbsetup::WriteSchemaFiles(text, brokenTemplate, brokenSchema, kDefaultDatabasePassword);
  try {
    CTarvoDBUtils::SetupDatabase(brokenTemplate, brokenSchema, dataFile, "", kDefaultDatabasePassword, false);
    ADD_FAILURE();
  } catch (const std::exception& e) {
    // rfind with position 0 returning 0 means the message starts with the failing statement.
    EXPECT_EQ(std::string(e.what()).rfind("CREATE TABLE \"Broken\"", 0), 0u) << e.what();
    // The password must not be echoed in the error text.
    EXPECT_EQ(std::string(e.what()).find(kDefaultDatabasePassword), std::string::npos);
  }
  EXPECT_TRUE(FolderFiles().empty());
}

// The database builder on its own, from schema files written for each case:
// what an abort keeps, which columns it widens, and when it writes the
// schema's version.
class DatabaseBuilderTest : public SetupDatabaseTest {
 protected:
  // Brings the data file (made from the schema's template when missing) to
  // the schema of `text`; `prepare` sees the builder before it runs.
  void Build(const std::string& text, const std::function<void(fw7::CDatabaseBuilder&)>& prepare = {}) {
    using namespace fw7;
    // A counter gives each Build its own schema file names, while dataFile stays the same across
    // builds.
    const std::string n = std::to_string(++runs_);
    templateFile = root / ("s" + n + ".tdf");
    schemaFile = root / ("s" + n + ".sch");
    dbsetup::WriteSchemaFiles(text, templateFile, schemaFile, kDefaultDatabasePassword);
    TOwned<CMsAccessDbService> service(New<CMsAccessDbService>(nullptr));
    service->TemplateFile = templateFile;
    // The file is created only when missing, so a second Build upgrades the file the first one
    // made.
    if (!std::filesystem::exists(dataFile)) service->CreateDatabase(dataFile);
    TOwned<CDbGateway> schemaGateway(service->OpenDatabase(nullptr, schemaFile, kDefaultDatabasePassword, ""));
    TOwned<CDbGateway> targetGateway(service->OpenDatabase(nullptr, dataFile, kDefaultDatabasePassword, ""));
    TOwned<CDatabaseSchema> schema(New<CDatabaseSchema>(nullptr));
    schema->Load(schemaGateway.get());
    TOwned<CDatabaseBuilder> builder(New<CDatabaseBuilder>(nullptr));
    builder->Schema = schema.get();
    builder->SourceGateway = schemaGateway.get();
    builder->TargetGateway = targetGateway.get();
    builder->Options |= CExecutableComponent::NoExceptionMessage;
    // The hook runs after the gateways and schema are set, so it can attach handlers such as
    // OnProgress.
    if (prepare) prepare(*builder);
    builder->Execute();
    // Stored so the test can check the abort after Execute returns.
    aborted = builder->IsAborted();
  }
  // The tables of the data file, its password's own apart.
  std::string Tables() {
    return Rows("select name from sqlite_schema where type = 'table' and name <> 'MSysAccess' order by name");
  }

  bool aborted = false;
  int runs_ = 0;
};

// Shared schema text for a Properties table, joined into test schemas as needed.
constexpr const char* kPropertiesTable =
    "table Properties\ncolumn SectionName String 50 notnull\ncolumn KeyName String 50 notnull\n"
    "column KeyValue String 255\ncolumn InsertDate DateTime\ncolumn UpdateDate DateTime\n";

// Aborted while the third table is made: the tables done so far stay, the
// rest and the properties are not written.
TEST_F(DatabaseBuilderTest, AnAbortKeepsTheTablesDoneSoFarAndWritesNoProperties) {
  const std::string text = std::string("version 1.1\nsignature Test\n") + kPropertiesTable +
                           "table A\ncolumn X Int32\nrow 1\ntable B\ncolumn X Int32\ntable C\ncolumn X Int32\n";
  Build(text, [](fw7::CDatabaseBuilder& builder) {
    builder.OnProgress = [](fw7::CExecutableComponent* sender, std::int32_t position, std::int32_t) {
      // The test expects Properties, A and B to exist at this point, while C and any property rows
      // are not written.
      if (position == 3) sender->Abort();
    };
  });
  EXPECT_TRUE(aborted);
  EXPECT_EQ(Tables(), "A\nB\nProperties\n");
  EXPECT_EQ(Rows("select X from A"), "1\n");
  EXPECT_EQ(Rows("select count(*) from Properties"), "0\n");
}

// A text column is widened, never narrowed; a target without a property
// table gets no version.
TEST_F(DatabaseBuilderTest, TextColumnsOnlyWidenAndATargetWithoutPropertiesGetsNoVersion) {
  Build("version 1.0\ntable T\ncolumn Short String 50\ncolumn Wide String 200\n");
  // Reuses the file from the first Build: Short grows from 50 to 100, and Wide, already 200, is
  // not narrowed to 100.
  Build("version 1.1\ntable T\ncolumn Short String 100\ncolumn Wide String 100\n");
  const std::string sql = Rows("select sql from sqlite_schema where name = 'T'");
  EXPECT_NE(sql.find("\"Short\" NVARCHAR(100)"), std::string::npos) << sql;
  EXPECT_NE(sql.find("\"Wide\" NVARCHAR(200)"), std::string::npos) << sql;
  EXPECT_EQ(Tables(), "T\n");
}

}  // namespace
