#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dbsetup/schema_files.h"
#include "dbsetup/tarvo_db_utils.h"
#include "testing/machine_root_fixture.h"

using dbsetup::CTarvoDBUtils;
using dbsetup::kDefaultDatabasePassword;

namespace {

// The schema as the build writes it, less one column and one table: 1.0.
std::string OldSchemaText() {
  std::string text = testing_support::ReadFile(std::string(SPARLO_SOURCE_DIR) + "/dbsetup/schema/Sparlo.schema");
  text.replace(text.find("\nversion 1.1\n"), 13, "\nversion 1.0\n");
  text.erase(text.find("column IsCheckDocument Int32\n"), std::string("column IsCheckDocument Int32\n").size());
  std::size_t details = text.find("table UsageDetails");
  text.erase(details, text.find("table Properties") - details);
  return text;
}

class SetupDatabaseTest : public testing_support::MachineRootTest {
 protected:
  std::uint8_t Setup(const std::string& password = kDefaultDatabasePassword) {
    return CTarvoDBUtils::SetupDatabase(templateFile, schemaFile, dataFile, "", password, false);
  }
  std::string Rows(const std::string& sql) {
    statslib::CTarvoDBClient client(nullptr);
    client.Connect(CTarvoDBUtils::BuildConnectionString(dataFile, "", kDefaultDatabasePassword));
    client.OpenQuery(sql);
    std::string text;
    for (; !client.Query().Eof(); client.Query().Next()) {
      for (int i = 0; i < client.Query().FieldCount(); ++i) text += (i ? "|" : "") + client.Query().Fields(i).AsString();
      text += "\n";
    }
    return text;
  }
  // Nothing but the data file (or nothing at all) is left in its folder.
  std::vector<std::string> FolderFiles() {
    std::vector<std::string> names;
    for (auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string templateFile = testing_support::BinPath("Sparlo.tdf");
  std::string schemaFile = testing_support::BinPath("Sparlo.sch");
  std::string folder = root / "Common Documents";
  std::string dataFile = folder + "/Sparlo.sdf";
  void SetUp() override { std::filesystem::create_directories(folder); }
};

TEST_F(SetupDatabaseTest, FirstRunCreatesTheDatabaseAndASecondChangesNothing) {
  ASSERT_EQ(Setup(), 1);
  EXPECT_EQ(FolderFiles(), std::vector<std::string>{"Sparlo.sdf"});
  EXPECT_EQ(Rows("select * from Printer"), "1|PDF & Images\n");
  EXPECT_EQ(Rows("select * from PrintOutFormat order by 1"), "1|\n2|PDF\n3|IMAGE\n");
  EXPECT_EQ(Rows("select KeyName, KeyValue from Properties where SectionName = 'General' order by 1"),
            "Signature|Tovik Sparlo usage statistics\nVersion|1.1\n");
  // The default rows the set-up program inserts after creation are there already.
  statslib::CTarvoDBClient client(nullptr);
  client.Connect(CTarvoDBUtils::BuildConnectionString(dataFile, "", kDefaultDatabasePassword));
  EXPECT_EQ(dbsetup::InsertPrinter(client, 1, "PDF & Images"), -1);
  client.Disconnect();

  std::string before = Rows("select * from Properties") + Rows("select * from Printer");
  EXPECT_EQ(Setup(), 0);
  EXPECT_EQ(Rows("select * from Properties") + Rows("select * from Printer"), before);
  // The schema and template were only read: still in their rollback journal.
  EXPECT_FALSE(std::filesystem::exists(schemaFile + "-wal"));
}

TEST_F(SetupDatabaseTest, AnOlderFileIsUpgradedKeepingEveryRow) {
  std::string oldTemplate = root / "old.tdf", oldSchema = root / "old.sch";
  dbsetup::WriteSchemaFiles(OldSchemaText(), oldTemplate, oldSchema, kDefaultDatabasePassword);
  ASSERT_EQ(CTarvoDBUtils::SetupDatabase(oldTemplate, oldSchema, dataFile, "", kDefaultDatabasePassword, false), 1);
  {
    statslib::CTarvoDBClient client(nullptr);
    client.Connect(CTarvoDBUtils::BuildConnectionString(dataFile, "", kDefaultDatabasePassword));
    client.PrepareCommand("insert into Users (UserID, UserName) values (:UserID, :UserName)");
    client.SetParam("UserID", 1);
    client.SetParam("UserName", "O'Brien");
    ASSERT_EQ(client.Execute(), 0);
  }
  EXPECT_EQ(Rows("select count(*) from sqlite_schema where name = 'UsageDetails'"), "0\n");

  EXPECT_EQ(Setup(), 2);
  EXPECT_EQ(Rows("select * from Users"), "1|O'Brien\n");
  EXPECT_EQ(Rows("select count(*) from Printer"), "1\n");  // no default row doubled
  EXPECT_EQ(Rows("select count(*) from UsageDetails"), "0\n");
  EXPECT_EQ(Rows("select IsCheckDocument from UsageHistory"), "");
  EXPECT_EQ(Rows("select KeyValue from Properties where KeyName = 'Version'"), "1.1\n");
  EXPECT_EQ(Setup(), 0);
}

TEST_F(SetupDatabaseTest, AFileWithoutPropertiesIsUpgraded) {
  ASSERT_EQ(Setup(), 1);
  {
    statslib::CTarvoDBClient client(nullptr);
    client.Connect(CTarvoDBUtils::BuildConnectionString(dataFile, "", kDefaultDatabasePassword));
    client.Connection().Execute("DROP TABLE Properties");
  }
  EXPECT_EQ(Setup(), 2);
  EXPECT_EQ(Rows("select count(*) from Printer"), "1\n");
  EXPECT_EQ(Rows("select KeyValue from Properties where KeyName = 'Version'"), "1.1\n");
}

TEST_F(SetupDatabaseTest, FailuresLeaveNoFileWholeOrHalfBuilt) {
  // A missing template.
  templateFile = root / "missing.tdf";
  try {
    Setup();
    ADD_FAILURE();
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()), "File '" + templateFile + "' not found.");
  }
  EXPECT_TRUE(FolderFiles().empty());
  templateFile = testing_support::BinPath("Sparlo.tdf");
  // A wrong password: neither template nor schema opens.
  EXPECT_ANY_THROW(Setup("wrong"));
  EXPECT_TRUE(FolderFiles().empty());
  // A statement that fails halfway: the first tables were built, then nothing is kept.
  std::string text = testing_support::ReadFile(std::string(SPARLO_SOURCE_DIR) + "/dbsetup/schema/Sparlo.schema");
  text += "table Broken\ncolumn A Int32 default=(((\n";
  std::string brokenTemplate = root / "b.tdf", brokenSchema = root / "b.sch";
  dbsetup::WriteSchemaFiles(text, brokenTemplate, brokenSchema, kDefaultDatabasePassword);
  try {
    CTarvoDBUtils::SetupDatabase(brokenTemplate, brokenSchema, dataFile, "", kDefaultDatabasePassword, false);
    ADD_FAILURE();
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()).rfind("CREATE TABLE \"Broken\"", 0), 0u) << e.what();
    EXPECT_EQ(std::string(e.what()).find(kDefaultDatabasePassword), std::string::npos);
  }
  EXPECT_TRUE(FolderFiles().empty());
}

}  // namespace
