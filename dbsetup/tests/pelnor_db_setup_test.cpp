// PelnorDBSetup run as the configuration program and the installer run it:
// a program of its own in a fresh machine root.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dbsetup/schema_files.h"
#include "dbsetup/tarvo_db_utils.h"
#include "framework7/product/tarvo_utils.h"
#include "testing/machine_root_fixture.h"
#include "testing/raster.h"
#include "testing/registry_values.h"
#include "testing/usage_schema.h"

namespace fs = std::filesystem;
using testing_support::BinPath;
using testing_support::RunProgram;

namespace {

// Each test gets a fresh machine root. SetUp copies the built template and schema files into an
// install folder and points InstallDir at it; a test may call it again to restore them.
class PelnorDBSetupTest : public testing_support::MachineRootTest {
 protected:
  void SetUp() override {
    fs::create_directories(installFolder);
    // overwrite_existing lets SetUp run twice in one test, replacing files the test changed.
    for (const char* name : {"Sparlo.tdf", "Sparlo.sch"}) fs::copy_file(BinPath(name), installFolder + name, fs::copy_options::overwrite_existing);
    testing_support::SetRegistryString(win::HKEY_LOCAL_MACHINE, "SOFTWARE\\Ulmer\\Sparlo", "InstallDir", installFolder);
  }
  // Runs the built program as a process of its own with the given arguments and returns its exit
  // code.
  int Run(const std::vector<std::string>& arguments = {}) {
    std::vector<std::string> argv{BinPath("PelnorDBSetup")};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return RunProgram(argv);
  }
  // Every row of every table the programs use, in order.
  std::string AllRows() {
    statslib::CTarvoDBClient client(nullptr);
    // Reads with the default password, so these checks hold only for a file built with it.
    client.Connect(dbsetup::CTarvoDBUtils::BuildConnectionString(dataFile, "", dbsetup::kDefaultDatabasePassword));
    std::string text;
    for (const char* table : {"Users", "Printer", "PrintOutFormat", "UsageHistory", "UsageDetails", "Properties"}) {
      // Ordering by the first two columns makes the text the same from run to run, so two calls
      // can be compared whole.
      client.OpenQuery(std::string("select * from ") + table + " order by 1, 2");
      text += std::string(table) + ":\n";
      for (; !client.Query().Eof(); client.Query().Next()) {
        for (int i = 0; i < client.Query().FieldCount(); ++i)
          text += (i ? "|" : "") + client.Query().Fields(i).AsString();
        text += "\n";
      }
    }
    return text;
  }
  std::vector<std::string> DataFolderFiles() {
    std::vector<std::string> names;
    // The names come unsorted; the tests compare the list with a single name or none.
    for (auto& entry : fs::directory_iterator(dataFolder)) names.push_back(entry.path().filename());
    return names;
  }
  std::string UserLog() {
    const std::string log = fw7::CTarvoUtils::GetUserAppDataFolder("Ulmer", "Sparlo") + "Sparlo.log";
    // A missing log reads as empty, so an empty result means nothing was logged.
    return fs::exists(log) ? testing_support::ReadFile(log) : "";
  }

  // The trailing slash lets file names be appended directly.
  std::string installFolder = root / "Program Files/Tovik Sparlo/";
  std::string dataFolder = fw7::CTarvoUtils::GetCommonDocumentsFolder("Ulmer", "Sparlo");
  std::string dataFile = dataFolder + "Sparlo.sdf";
};

TEST_F(PelnorDBSetupTest, FirstRunCreatesTheDatabaseWithItsDefaultRowsAndASecondChangesNothing) {
  // The first run creates the file; the second must find it current and leave every row and the
  // log as they were.
  ASSERT_EQ(Run(), 0);
  // No building folder or other file is left beside the data file.
  EXPECT_EQ(DataFolderFiles(), std::vector<std::string>{"Sparlo.sdf"});
  const std::string rows = AllRows();
  // The default rows sit right after their table headers, and UsageHistory follows with no rows
  // before it.
  EXPECT_NE(rows.find("Printer:\n1|PDF & Images\nPrintOutFormat:\n1|\n2|PDF\n3|IMAGE\nUsageHistory:\n"),
            std::string::npos)
      << rows;
  // Version 1.1 comes from the schema file that SetUp copied.
  EXPECT_NE(rows.find("General|Version|1.1|"), std::string::npos) << rows;

  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(AllRows(), rows);
  EXPECT_EQ(UserLog(), "");
}

// A user who had version 1.0 installs 1.1: the next start of the set-up
// program brings the file to 1.1 with every job kept.
TEST_F(PelnorDBSetupTest, AVersion10DatabaseWithJobsBecomes11) {
  // Replaces the installed files with ones written from the 1.0 schema text, so the first run
  // creates a 1.0 file.
  for (const char* name : {"Sparlo.tdf", "Sparlo.sch"}) fs::remove(installFolder + name);
  dbsetup::WriteSchemaFiles(testing_support::Version10SchemaText(), installFolder + "Sparlo.tdf",
                            installFolder + "Sparlo.sch", dbsetup::kDefaultDatabasePassword);
  ASSERT_EQ(Run(), 0);
  {
    statslib::CTarvoDBClient client(nullptr);
    client.Connect(dbsetup::CTarvoDBUtils::BuildConnectionString(dataFile, "", dbsetup::kDefaultDatabasePassword));
    // Two users and two jobs are added directly, so the upgrade has data to carry over.
    client.Connection().Execute(
        "insert into Users values (1, 'ann'), (2, 'bob');"
        "insert into UsageHistory (JobID, UserID, PrinterID, PrintOutFormatID, NumOfPages, SparSetting,"
        " IsCheckDocument) values (1, 1, 1, 2, 4, 25, 0), (2, 2, 1, 1, 1, 50, 1)");
  }

  SetUp();  // the 1.1 files
  // The file's version is now below the schema's, so the set-up upgrades it in place and does not
  // build a new one.
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(UserLog(), "");
  const std::string rows = AllRows();
  EXPECT_NE(rows.find("General|Version|1.1|"), std::string::npos) << rows;
  EXPECT_NE(rows.find("Users:\n1|ann\n2|bob\nPrinter:\n1|PDF & Images\nPrintOutFormat:\n1|\n2|PDF\n3|IMAGE\n"),
            std::string::npos)
      << rows;
  statslib::CTarvoDBClient client(nullptr);
  client.Connect(dbsetup::CTarvoDBUtils::BuildConnectionString(dataFile, "", dbsetup::kDefaultDatabasePassword));
  // The job values come through unchanged; the trailing | means more columns follow.
  EXPECT_NE(rows.find("UsageHistory:\n1|1|1|2|4|25|0|"), std::string::npos) << rows;
  EXPECT_NE(rows.find("\n2|2|1|1|1|50|1|"), std::string::npos) << rows;
  // The jobs' times are the upgrade's: 1.0 did not know them.
  client.OpenQuery("select count(*) as Stamped from UsageHistory where length(PrintTime) = 19");
  EXPECT_EQ(client.Query().FieldByName("Stamped").AsInteger(), 2);
  client.OpenQuery("select count(*) as Pages from UsageDetails");
  EXPECT_EQ(client.Query().FieldByName("Pages").AsInteger(), 0);
  client.Disconnect();
  // A third run must find the upgraded file current and change nothing.
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(AllRows(), rows);
  EXPECT_EQ(UserLog(), "");
}

// Programs started together at log-in: one builds the file, the others find
// it complete; nobody logs a failure and the default rows are there once.
TEST_F(PelnorDBSetupTest, ConcurrentRunsBuildTheFileOnce) {
  // Eight processes start at about the same moment, as programs do at log-in.
  constexpr int kRuns = 8;
  const std::string program = BinPath("PelnorDBSetup");
  // Every run waits at the start line (the pipe's end) until all are there.
  int start[2];
  ASSERT_EQ(pipe(start), 0);
  std::vector<pid_t> runs;
  for (int i = 0; i < kRuns; ++i) {
    const pid_t pid = fork();
    if (pid == 0) {
      // The child closes its copy of the write end, so only the parent's copy keeps the pipe open.
      close(start[1]);
      char byte;
      // read returns 0 only once every write end is closed, which happens when the parent closes
      // its own after all forks.
      while (read(start[0], &byte, 1) > 0) {
      }
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      // Reached only when execl fails; 127 makes the exit-status check below fail.
      _exit(127);
    }
    ASSERT_GT(pid, 0);
    runs.push_back(pid);
  }
  // Closing the parent's ends releases all waiting children together.
  close(start[0]);
  close(start[1]);
  for (pid_t pid : runs) {
    int status = -1;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  // No log line and a single file mean that each run either built the file or found it complete.
  EXPECT_EQ(UserLog(), "");
  EXPECT_EQ(DataFolderFiles(), std::vector<std::string>{"Sparlo.sdf"});
  // Default rows sit directly between their table headers, so each appears exactly once.
  EXPECT_NE(AllRows().find("Printer:\n1|PDF & Images\nPrintOutFormat:\n1|\n2|PDF\n3|IMAGE\nUsageHistory:\n"),
            std::string::npos);
}

// The template comes from the installation folder; without an InstallDir
// setting, that is the program's own folder (build/bin holds both files).
TEST_F(PelnorDBSetupTest, WithoutAnInstallFolderTheProgramsOwnFolderHoldsTheFiles) {
  // An empty InstallDir makes the program use its own folder, where the build puts both files.
  testing_support::SetRegistryString(win::HKEY_LOCAL_MACHINE, "SOFTWARE\\Ulmer\\Sparlo", "InstallDir", "");
  ASSERT_EQ(Run(), 0);
  EXPECT_TRUE(fs::exists(dataFile));
}

// A "reg.ini" beside the program names the vendor and product: their
// folders, their InstallDir and their password setting.
TEST_F(PelnorDBSetupTest, RegIniChoosesTheFoldersAndThePasswordSetting) {
  // A copy of the program runs from another folder, beside a reg.ini that names another registry
  // path.
  const std::string programFolder = root / "Program Files/Acme/";
  fs::create_directories(programFolder);
  fs::copy_file(BinPath("PelnorDBSetup"), programFolder + "PelnorDBSetup");
  testing_support::WriteFile(programFolder + "reg.ini", "[Registration]\r\nPath=SOFTWARE\\Acme\\Saver\r\n");
  testing_support::SetRegistryString(win::HKEY_LOCAL_MACHINE, "SOFTWARE\\Acme\\Saver", "InstallDir", installFolder);
  testing_support::SetRegistryString(win::HKEY_LOCAL_MACHINE, "SOFTWARE\\Acme\\Saver", "DatabasePassword",
                                     "Other secret");
  // The password setting differs from the one the files were built with, so the set-up fails: the
  // other product's user log gets the line and its data folder stays empty.
  ASSERT_EQ(RunProgram({programFolder + "PelnorDBSetup"}), 0);
  const std::string acmeLog = fw7::CTarvoUtils::GetUserAppDataFolder("Acme", "Saver") + "Saver.log";
  ASSERT_TRUE(fs::exists(acmeLog));
  EXPECT_NE(testing_support::ReadFile(acmeLog).find("Database setup failed!"), std::string::npos);
  EXPECT_TRUE(fs::is_empty(fw7::CTarvoUtils::GetCommonDocumentsFolder("Acme", "Saver")));

  // With the setting emptied, the default password applies, and the file appears in the other
  // product's folder, not in the default one.
  testing_support::SetRegistryString(win::HKEY_LOCAL_MACHINE, "SOFTWARE\\Acme\\Saver", "DatabasePassword", "");
  ASSERT_EQ(RunProgram({programFolder + "PelnorDBSetup"}), 0);
  EXPECT_TRUE(fs::exists(fw7::CTarvoUtils::GetCommonDocumentsFolder("Acme", "Saver") + "Sparlo.sdf"));
  EXPECT_FALSE(fs::exists(dataFile));
}

// Each case restores the install files, removes the log and breaks one thing. The run must still
// exit 0, leave the data folder empty and log exactly one line.
TEST_F(PelnorDBSetupTest, FailuresLogOneLineForTheUserAndLeaveNoDataFile) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
  };
  const Case cases[] = {
      {"missing template", [&] { fs::remove(installFolder + "Sparlo.tdf"); }},
      {"missing schema", [&] { fs::remove(installFolder + "Sparlo.sch"); }},
      {"wrong password setting",
       [&] {
         testing_support::SetRegistryString(win::HKEY_LOCAL_MACHINE, "SOFTWARE\\Ulmer\\Sparlo", "DatabasePassword",
                                            "Other secret");
       }},
      {"template that is no database", [&] { testing_support::WriteFile(installFolder + "Sparlo.tdf", "garbage"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    fs::remove(fw7::CTarvoUtils::GetUserAppDataFolder("Ulmer", "Sparlo") + "Sparlo.log");
    c.arrange();
    ASSERT_EQ(Run(), 0);
    EXPECT_TRUE(DataFolderFiles().empty());
    const std::string log = UserLog();
    EXPECT_NE(log.find("\tDatabase setup failed!\r\n"), std::string::npos) << log;
    // The first line end is the last two characters, so the log holds exactly one line.
    EXPECT_EQ(log.find("\r\n"), log.size() - 2) << "one line: " << log;
    // The line carries none of the exception's text, so the password setting's value never reaches
    // the log.
    EXPECT_EQ(log.find("secret"), std::string::npos);
    // Removing the install folder and clearing the password setting gives the next case a clean
    // start; SetUp recreates the folder.
    fs::remove_all(installFolder);
    testing_support::SetRegistryString(win::HKEY_LOCAL_MACHINE, "SOFTWARE\\Ulmer\\Sparlo", "DatabasePassword", "");
  }
}

// Only "/verbose" as it stands shows the window: the capital switch makes no
// window (and needs no display); the offscreen window of "/verbose" is logged
// as a form no one answered.
TEST_F(PelnorDBSetupTest, OnlyTheExactVerboseSwitchShowsTheWindow) {
  // Saves the platform setting and removes every display variable, so no run can reach a display.
  const char* saved = getenv("QT_QPA_PLATFORM");
  const std::string platform = saved ? saved : "";
  unsetenv("QT_QPA_PLATFORM");
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  // Only the exact lower-case switch counts, so this run needs no display and still builds the
  // file.
  EXPECT_EQ(Run({"/VERBOSE"}), 0);
  EXPECT_TRUE(fs::exists(dataFile));
  // Asked for the window with no display to show it on, the work is done all the same.
  fs::remove(dataFile);
  // With no display, HasDisplay turns the switch down; the work is done and no box is logged.
  EXPECT_EQ(Run({"/verbose"}), 0);
  EXPECT_TRUE(fs::exists(dataFile));
  const std::string boxes = root / "msgbox/boxes.log";
  EXPECT_FALSE(fs::exists(boxes));

  // The offscreen platform lets the window be made without a display, and it gets a runtime folder
  // of its own with owner-only rights.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::string runtime = root / "runtime";
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all);
  const char* savedRuntime = getenv("XDG_RUNTIME_DIR");
  const std::string oldRuntime = savedRuntime ? savedRuntime : "";
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  // Arguments after the switch are ignored.
  EXPECT_EQ(Run({"/verbose", "ignored"}), 0);
  if (savedRuntime) setenv("XDG_RUNTIME_DIR", oldRuntime.c_str(), 1); else unsetenv("XDG_RUNTIME_DIR");
  // The offscreen window, which nobody answers, is recorded in the box log under its caption.
  ASSERT_TRUE(fs::exists(boxes));
  EXPECT_NE(testing_support::ReadFile(boxes).find("Sparlo Database Setup"), std::string::npos);
  // Restores the platform setting the test started with.
  if (saved) setenv("QT_QPA_PLATFORM", platform.c_str(), 1); else unsetenv("QT_QPA_PLATFORM");
}

}  // namespace
