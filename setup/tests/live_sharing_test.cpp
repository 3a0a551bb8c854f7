// Programs that run for a long time beside programs that come and go, as on
// a user's desktop: the configuration program in the tray (or a program that
// holds the hive and the statistics database open the same way) while jobs,
// reg and the statistics library open and close the same files hundreds of
// times. What either side writes the other reads at once, it outlives every
// process, and nobody writes into a file another process removed.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/window.h"
#include "testing/machine_root_fixture.h"
#include "testing/open_files.h"
#include "testing/raster.h"
#include "testing/running_program.h"
#include "testing/talking_program.h"
#include "usage_rows.h"

namespace fs = std::filesystem;
using testing_support::BinPath;
using testing_support::DeletedFilesHeld;
using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::WriteFile;

namespace {

constexpr const char* kPassword = "4rTq8Wn";  // the installed database's

class LiveSharing : public testing_support::MachineRootTest {
 protected:
  void SetUp() override {
    // Nothing in this process opens the registry: every program that does
    // comes and goes, or is the long-lived one under test.
    ASSERT_EQ(RunProgram({BinPath("sparlo-install")}), 0);
    dataFile = setup_tests::CommonDocumentsFolder() + "Sparlo.sdf";
  }
  // reg's exit status; its output in `output`.
  int Reg(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{BinPath("reg")};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const int status = RunProgram(argv, "", root / "reg.out", true);
    output = ReadFile(root / "reg.out");
    return status;
  }
  std::string Jobs() { return setup_tests::Rows(dataFile, "select count(*) from UsageHistory"); }

  std::string dataFile, output;
};

TEST_F(LiveSharing, AProgramHoldingTheHiveAndTheDatabaseSharesThemWithProgramsThatComeAndGo) {
  const std::string key = "SOFTWARE\\Ulmer\\Live", path = "HKCU\\SOFTWARE\\Ulmer\\Live";
  testing_support::TalkingProgram holder(
      {BinPath("shared_state_holder"), "HKCU", key, dataFile, kPassword, BinPath("libPelnorLib.so")});
  ASSERT_GT(holder.Pid(), 0);
  ASSERT_EQ(holder.Ask("flush"), "ok");
  int jobs = 0;
  for (int i = 0; i < 100; ++i) {
    SCOPED_TRACE(i);
    const std::string number = std::to_string(i), theirs = "Theirs" + number, its = "Its" + number;
    ASSERT_EQ(Reg({"add", path, "/v", theirs, "/t", "REG_DWORD", "/d", number, "/f"}), 0) << output;
    ASSERT_EQ(holder.Ask("get " + theirs), number);
    ASSERT_EQ(holder.Ask("set " + its + " " + number), "ok");
    ASSERT_EQ(Reg({"query", path, "/v", its}), 0) << output;
    char shown[32];
    std::snprintf(shown, sizeof shown, "REG_DWORD    0x%x\n", i);
    ASSERT_NE(output.find(shown), std::string::npos) << output;
    if (i % 10 == 0) {
      // A job booked beside it, which it counts on the connection it holds;
      // one it books, which the next program sees.
      ASSERT_EQ(RunProgram({BinPath("statslib_job_writer"), BinPath("libPelnorLib.so"), dataFile, kPassword, "0", "1"},
                           "", root / "writer.out"),
                0);
      ASSERT_EQ(holder.Ask("jobs"), std::to_string(++jobs));
      ASSERT_EQ(holder.Ask("book Holder"), std::to_string(++jobs));
      ASSERT_EQ(Jobs(), std::to_string(jobs) + "\n");
    }
    ASSERT_EQ(DeletedFilesHeld(holder.Pid(), root.Path()), std::vector<std::string>{});
  }
  ASSERT_EQ(holder.End(), 0);

  // All of it outlives both sides.
  ASSERT_EQ(Reg({"query", path}), 0) << output;
  int values = 0;
  for (std::size_t at = 0; (at = output.find("REG_DWORD", at)) != std::string::npos; ++at) ++values;
  EXPECT_EQ(values, 200);
  EXPECT_EQ(Jobs(), std::to_string(jobs) + "\n");
}

// The configuration program in the tray: what the user chooses there is
// stored at once, so the next job's dialog shows it and the job prints and
// is booked at it; what another program stores, its next showing reads; and
// both outlive it.
TEST_F(LiveSharing, TheTrayProgramsChoicesReachTheNextJobAndWhatOthersStoreReachesIt) {
  const std::string settings = "HKCU\\SOFTWARE\\Ulmer\\Sparlo";
  ASSERT_EQ(Reg({"add", settings, "/v", "ShowDialog", "/t", "REG_DWORD", "/d", "1", "/f"}), 0) << output;
  const std::string runtime = root / "run";
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::string sparlo = root / "Program Files/Tovik Sparlo/Sparlo";
  const std::string stored = root / "stored.dump", seen = root / "seen.dump", shown = root / "job.dump";
  setenv("SPARLO_UI_SCRIPT",
         WriteFile(root / "resident.script",
                   "wait TPelnorConfigMainForm\nset TrackBarInkLevel 50\nclick btnOK\n"
                   "click popupMenuSetLogLevelLogDebug\nclick popupMenuSetPrintProcessor854\n"
                   "click popupMenuPreferences\nwait TPelnorPreferencesDialog\nclick RadioButtonBmp16m\nclick ButtonOk\n"
                   "dump TrackBarInkLevel " + stored + "\n"
                   "wait TPelnorConfigMainForm\ndump TrackBarInkLevel " + seen + "\nclick btnCancel\n")
             .c_str(),
         1);
  testing_support::RunningProgram resident({sparlo, "/hide"}, root / "resident.out");
  unsetenv("SPARLO_UI_SCRIPT");
  ASSERT_TRUE(resident.WaitUntil([] { return win::FindWindowA("TPelnorConfigMainForm", nullptr) != nullptr; }));
  // A program comes and goes before the user's first choice.
  ASSERT_EQ(Reg({"query", settings}), 0) << output;

  // The user opens the window from a second start and chooses.
  ASSERT_EQ(RunProgram({sparlo}), 0);
  ASSERT_TRUE(resident.WaitUntil([&] { return fs::exists(stored); })) << ReadFile(root / "resident.out");
  ASSERT_EQ(Reg({"query", settings}), 0) << output;
  for (const char* value : {"SavingsPercentage    REG_DWORD    0x32\n", "LogLevel    REG_DWORD    0x0\n",
                            "GSVersion    REG_SZ    8.54\n", "DefaultImageFormat    REG_SZ    bmp16m\n"})
    EXPECT_NE(output.find(value), std::string::npos) << value << output;
  ASSERT_EQ(Reg({"query", "HKCU\\SOFTWARE\\Ulmer\\HeskPort", "/v", "LogLevel"}), 0) << output;
  EXPECT_NE(output.find("LogLevel    REG_DWORD    0x0\n"), std::string::npos) << output;

  // The next job's dialog shows the level, and the job is printed and booked at it.
  fs::create_directories(BinPath("../screenshots"));
  const std::string screenshot = BinPath("../screenshots/job_dialog_with_the_level_set_in_the_tray.png");
  setenv("SPARLO_UI_SCRIPT",
         WriteFile(root / "job.script", "wait TPelnorConfigMainForm\ndump TrackBarInkLevel " + shown +
                                            "\ngrab TPelnorConfigMainForm " + screenshot + "\nclick btnOK\n")
             .c_str(),
         1);
  const std::string document = WriteFile(root / "doc.ps", "%!PS\n0 setgray 100 100 moveto 200 0 rlineto 0 200 rlineto fill showpage\n");
  const int printed = RunProgram({BinPath("spool"), "print", "-p", "Tovik Sparlo", "-d", "doc", document}, "",
                                 root / "spool.out", true);
  unsetenv("SPARLO_UI_SCRIPT");
  ASSERT_EQ(printed, 0) << ReadFile(root / "spool.out");
  EXPECT_NE(ReadFile(shown).find("TrackBarInkLevel.value=50\n"), std::string::npos) << ReadFile(shown);
  EXPECT_EQ(setup_tests::Rows(dataFile, "select SparSetting from UsageHistory"), "50\n");

  // Another program changes the level; the window's next showing reads it.
  ASSERT_EQ(Reg({"add", settings, "/v", "SavingsPercentage", "/t", "REG_DWORD", "/d", "60", "/f"}), 0) << output;
  ASSERT_EQ(RunProgram({sparlo}), 0);
  ASSERT_TRUE(resident.WaitUntil([&] { return fs::exists(seen); })) << ReadFile(root / "resident.out");
  EXPECT_NE(ReadFile(seen).find("TrackBarInkLevel.value=60\n"), std::string::npos) << ReadFile(seen);
  ASSERT_EQ(Reg({"add", settings, "/v", "FromOutside", "/t", "REG_DWORD", "/d", "7", "/f"}), 0) << output;
  EXPECT_EQ(DeletedFilesHeld(resident.Pid(), root.Path()), std::vector<std::string>{});

  // Both sides' values outlive the program.
  ASSERT_EQ(RunProgram({sparlo, "/uninstall"}), 0);
  EXPECT_EQ(resident.WaitForExit(), 0) << ReadFile(root / "resident.out");
  ASSERT_EQ(Reg({"query", settings}), 0) << output;
  for (const char* value : {"SavingsPercentage    REG_DWORD    0x3c\n", "FromOutside    REG_DWORD    0x7\n",
                            "LogLevel    REG_DWORD    0x0\n", "GSVersion    REG_SZ    8.54\n"})
    EXPECT_NE(output.find(value), std::string::npos) << value << output;
}

}  // namespace
