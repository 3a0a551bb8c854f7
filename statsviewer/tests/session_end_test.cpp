// The real PelnorStat, driven offscreen by a UI script, ends on the session's
// end signal wherever it is: under the database error box before its main
// loop runs, in the main loop, under an error box followed by another, and
// in the middle of a query that would never end.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "dbsetup/database_password.h"
#include "dbsetup/tarvo_db_utils.h"
#include "framework7/product/tarvo_utils.h"
#include "platform/registry.h"
#include "statslib/tarvo_db_client.h"
#include "testing/machine_root_fixture.h"
#include "testing/registry_values.h"
#include "testing/running_program.h"

using testing_support::BinPath;
using testing_support::ReadFile;
using testing_support::WriteFile;

namespace {

class ViewerSessionEnd : public testing_support::MachineRootTest {
 protected:
  ViewerSessionEnd() {
    const std::string runtime = root / "run";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    testing_support::SetRegistryString(win::HKEY_LOCAL_MACHINE, "SOFTWARE\\Tovik\\Platform", "Administrators",
                                       std::string("tester\0", 8), win::REG_MULTI_SZ);
  }
  ~ViewerSessionEnd() override { unsetenv("SPARLO_UI_SCRIPT"); }

  // Where the viewer looks for the statistics.
  std::string DatabaseFile() {
    return fw7::CTarvoUtils::GetCommonDocumentsFolder("Ulmer", "Sparlo") + "Sparlo.sdf";
  }
  void MakeDatabase() {
    ASSERT_EQ(dbsetup::CTarvoDBUtils::SetupDatabase(BinPath("Sparlo.tdf"), BinPath("Sparlo.sch"), DatabaseFile(), "",
                                                    dbsetup::DatabasePassword("Ulmer", "Sparlo"), false),
              1);
  }
  // The tables the history page reads first are gone: each routine fails.
  void BreakUsersAndPrinters() {
    statslib::CTarvoDBClient client(nullptr);
    client.Connect(dbsetup::CTarvoDBUtils::BuildConnectionString(DatabaseFile(), "", dbsetup::DatabasePassword("Ulmer", "Sparlo")));
    for (const char* statement : {"alter table Users rename to UsersGone", "alter table Printer rename to PrinterGone"}) {
      client.PrepareCommand(statement);
      ASSERT_EQ(client.Execute(), 0) << statement;
    }
  }
  // Every job the viewer reads comes from a query that never ends.
  void MakeJobsEndless() {
    statslib::CTarvoDBClient client(nullptr);
    client.Connect(dbsetup::CTarvoDBUtils::BuildConnectionString(DatabaseFile(), "", dbsetup::DatabasePassword("Ulmer", "Sparlo")));
    client.Connection().Execute(
        "DROP TABLE UsageHistory; CREATE VIEW UsageHistory AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
        "SELECT i + 1 FROM n) SELECT i AS JobID, 1 AS UserID, 1 AS PrinterID, 1 AS PrintOutFormatID, "
        "1 AS NumOfPages, 50 AS SparSetting, 0 AS IsCheckDocument, '2026-03-18 10:00:00' AS PrintTime FROM n");
  }
  // Whether the program has the database file open.
  static bool HasOpen(int pid, const std::string& file) {
    std::error_code error;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error))
      if (std::filesystem::read_symlink(fd.path(), error) == file) return true;
    return false;
  }
  // Starts the viewer under `steps`; the last step writes `ready`.
  std::unique_ptr<testing_support::RunningProgram> Start(const std::string& steps) {
    setenv("SPARLO_UI_SCRIPT", WriteFile(root / "viewer.script", steps).c_str(), 1);
    auto viewer = std::make_unique<testing_support::RunningProgram>(std::vector<std::string>{BinPath("PelnorStat")},
                                                                     root / "viewer.out");
    unsetenv("SPARLO_UI_SCRIPT");
    return viewer;
  }
  bool Ready(testing_support::RunningProgram& viewer) {
    return viewer.WaitUntil([this] { return std::filesystem::exists(ready); });
  }
  std::string ready = root / "ready.txt";
};

TEST_F(ViewerSessionEnd, UnderTheStartUpBoxASignalEndsTheViewerBeforeItsWindowStays) {
  // No database: the summary's error box opens before the main loop runs.
  const std::string shot = testing_support::BinFolder() + "/../screenshots/statsviewer_database_missing_box.png";
  for (int signal : {SIGTERM, SIGHUP}) {
    std::filesystem::remove(ready);
    auto viewer = Start("wait MessageBox\ngrab MessageBox " + shot + "\ndump MessageBox " + ready + "\n");
    ASSERT_TRUE(Ready(*viewer)) << ReadFile(root / "viewer.out");
    viewer->Signal(signal);
    EXPECT_EQ(viewer->WaitForExit(), 0) << "signal " << signal;
  }
  const std::string box = ReadFile(ready);
  EXPECT_NE(box.find("MessageBox.text=Sparlo\n"), std::string::npos) << box;
  EXPECT_NE(box.find("Database operations failed!"), std::string::npos) << box;
}

TEST_F(ViewerSessionEnd, InTheMainLoopASignalEndsTheViewer) {
  MakeDatabase();
  auto viewer = Start("wait TPelnorStatMainForm\ndump TPelnorStatMainForm " + ready + "\n");
  ASSERT_TRUE(Ready(*viewer)) << ReadFile(root / "viewer.out");
  viewer->Signal(SIGTERM);
  EXPECT_EQ(viewer->WaitForExit(), 0);
}

TEST_F(ViewerSessionEnd, UnderAnErrorBoxThatOthersFollowASignalEndsTheViewer) {
  MakeDatabase();
  BreakUsersAndPrinters();
  // The summary reads neither table; the history page's users fail first.
  auto viewer = Start("wait TPelnorStatMainForm\nclick BitBtnMoreDetails\nwait MessageBox\ndump MessageBox " + ready +
                      "\n");
  ASSERT_TRUE(Ready(*viewer)) << ReadFile(root / "viewer.out");
  viewer->Signal(SIGTERM);
  EXPECT_EQ(viewer->WaitForExit(), 0);
  // The log keeps what the database said.
  const std::string log = ReadFile(fw7::CTarvoUtils::GetUserAppDataFolder("Ulmer", "Sparlo") + "Sparlo.log");
  EXPECT_NE(log.find("(PelnorStat) Database operations failed: no such table: Users"), std::string::npos) << log;
}

// The first summary sums the jobs before the window shows: the signal stops
// the query, and the viewer ends without a word of a failure.
TEST_F(ViewerSessionEnd, InTheMiddleOfAQueryThatWouldNeverEndASignalEndsTheViewer) {
  MakeDatabase();
  MakeJobsEndless();
  auto viewer = Start("wait TPelnorStatMainForm\n");
  const int pid = viewer->Pid();
  ASSERT_TRUE(viewer->WaitUntil([&] { return HasOpen(pid, DatabaseFile()); })) << ReadFile(root / "viewer.out");
  viewer->Signal(SIGTERM);
  EXPECT_EQ(viewer->WaitForExit(), 0);
  std::error_code error;
  EXPECT_FALSE(std::filesystem::exists(root / "msgbox/boxes.log", error));
  const std::string log = fw7::CTarvoUtils::GetUserAppDataFolder("Ulmer", "Sparlo") + "Sparlo.log";
  EXPECT_EQ(ReadFile(log).find("Database operations failed"), std::string::npos);
}

}  // namespace
