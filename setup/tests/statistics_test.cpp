// The usage statistics of an installed system: sparlo-install creates the
// database with the set-up program, jobs printed through the spooler land in
// it through the real statistics library, and --uninstall keeps it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/dynlib.h"
#include "testing/machine_root_fixture.h"
#include "testing/open_files.h"
#include "testing/raster.h"
#include "testing/registry_values.h"
#include "usage_rows.h"

namespace fs = std::filesystem;
using testing_support::BinPath;
using testing_support::RunProgram;
using setup_tests::CommonDocumentsFolder;
using setup_tests::Rows;

namespace {

constexpr const char* kSettings = "SOFTWARE\\Ulmer\\Sparlo";

// A PostScript document of `pages` pages, each with a black box; `announced`
// gives it the header comment with its page count, as drivers write it.
std::string WriteDocument(const std::string& path, int pages, bool announced = false) {
  std::string text = announced ? "%!PS-Adobe-3.0\n%%Pages: " + std::to_string(pages) + "\n%%EndComments\n" : "%!PS\n";
  text += "<< /PageSize [612 792] >> setpagedevice\n";
  for (int i = 0; i < pages; ++i) text += "0 setgray 100 100 moveto 200 0 rlineto 0 200 rlineto -200 0 rlineto fill showpage\n";
  return testing_support::WriteFile(path, text);
}

// The printing user's name holds an apostrophe, as names do.
class StatisticsTest : public ::testing::Test {
 protected:
  testing_support::TempMachineRoot root{"O'Brien"};
  void SetUp() override {
    ASSERT_EQ(RunProgram({BinPath("sparlo-install")}), 0);
    testing_support::SetRegistryNumber(win::HKEY_CURRENT_USER, kSettings, "ShowDialog", 0);
    testing_support::SetRegistryNumber(win::HKEY_CURRENT_USER, kSettings, "SavingsPercentage", 50);
  }
  int Print(const std::string& file) {
    return RunProgram({BinPath("spool"), "print", "-p", "Tovik Sparlo", "-d", "doc", file});
  }
  std::string dataFile = CommonDocumentsFolder() + "Sparlo.sdf";
  std::string installFolder = root / "Program Files/Tovik Sparlo/";
};

TEST_F(StatisticsTest, InstallCreatesTheDatabaseAndUninstallKeepsItForTheNextInstall) {
  for (const char* name : {"libPelnorLib.so", "libTarvoAppUtils.so", "PelnorDBSetup", "Sparlo.tdf", "Sparlo.sch",
                           "libSparloWindow.so", "Sparlo", "Sparlo.ssf", "PelnorStat", "Kelt", "RumboUpdate"})
    EXPECT_TRUE(fs::exists(installFolder + name)) << name;
  ASSERT_TRUE(fs::exists(dataFile));
  EXPECT_EQ(Rows(dataFile, "select PrinterID, PrinterName from Printer"), "1|PDF & Images\n");
  ASSERT_EQ(Print(WriteDocument(root / "one.ps", 1)), 0);
  testing_support::WriteFile(CommonDocumentsFolder() + "Sparlo.log", "a log line\r\n");

  // The statistics viewer still has the database open: uninstalling takes
  // none of its files away from under it, and it leaves them as it closes.
  {
    ado::TADOConnection viewer;
    viewer.SetConnectionString(ado::JetConnectionString(dataFile, "4rTq8Wn"));
    viewer.Open();
    ASSERT_EQ(RunProgram({BinPath("sparlo-install"), "--uninstall"}), 0);
    EXPECT_EQ(testing_support::DeletedFilesHeld(0, root.Path()), std::vector<std::string>{});
  }
  EXPECT_FALSE(fs::exists(installFolder));
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(CommonDocumentsFolder())) left.push_back(entry.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"Sparlo.sdf"});

  // Installed again, the set-up program finds the database current.
  ASSERT_EQ(RunProgram({BinPath("sparlo-install")}), 0);
  EXPECT_EQ(Rows(dataFile, "select JobID, NumOfPages from UsageHistory"), "1|1\n");
}

TEST_F(StatisticsTest, AJobLandsWithItsPagesOnlyWhenAdvancedStatisticsAreOn) {
  const std::string document = WriteDocument(root / "doc.ps", 2);
  testing_support::SetRegistryNumber(win::HKEY_CURRENT_USER, kSettings, "AdvUsageStat", 1);
  ASSERT_EQ(Print(document), 0);
  testing_support::SetRegistryNumber(win::HKEY_CURRENT_USER, kSettings, "AdvUsageStat", 0);
  ASSERT_EQ(Print(document), 0);

  EXPECT_EQ(Rows(dataFile,
                 "select h.JobID, u.UserName, p.PrinterName, h.SparSetting, h.PrintOutFormatID, h.NumOfPages, "
                 "h.IsCheckDocument from UsageHistory h join Users u on u.UserID = h.UserID "
                 "join Printer p on p.PrinterID = h.PrinterID order by h.JobID"),
            "1|O'Brien|Sparlo PDF|50|1|2|0\n"
            "2|O'Brien|Sparlo PDF|50|1|2|0\n");
  EXPECT_EQ(Rows(dataFile, "select JobID, PageNo from UsageDetails order by JobID, PageNo"), "1|1\n1|2\n");
  // The thinned pages carry less black than the originals.
  EXPECT_EQ(Rows(dataFile, "select count(*) from UsageDetails where ActualKeyInkUsage < OriginalKeyInkUsage "
                           "and ActualKeyInkUsage > 0"),
            "2\n");
}

TEST_F(StatisticsTest, JobsPrintedAtOnceAreAllRecorded) {
  testing_support::SetRegistryNumber(win::HKEY_CURRENT_USER, kSettings, "AdvUsageStat", 1);
  const std::string document = WriteDocument(root / "doc.ps", 1);
  constexpr int kJobs = 3;
  std::vector<int> results(kJobs, -1);
  std::vector<std::thread> jobs;
  for (int i = 0; i < kJobs; ++i) jobs.emplace_back([&, i] { results[i] = Print(document); });
  for (auto& job : jobs) job.join();
  EXPECT_EQ(results, std::vector<int>(kJobs, 0));
  EXPECT_EQ(Rows(dataFile, "select JobID, UserID from UsageHistory order by JobID"), "1|1\n2|1\n3|1\n");
  EXPECT_EQ(Rows(dataFile, "select UserID, UserName from Users"), "1|O'Brien\n");
  EXPECT_EQ(Rows(dataFile, "select count(*) from UsageDetails where PageNo = 1"), "3\n");
}

// A job's booking is written into the database and then marked as written
// in its file: a run that ended in between (a crash, a kill) leaves the
// file as it was kept. The database itself knows the booking (its key is
// written with its row): the next job does not book it a second time.
TEST_F(StatisticsTest, ABookingWrittenBeforeItsRunEndedIsNotBookedAgain) {
  testing_support::SetRegistryNumber(win::HKEY_CURRENT_USER, kSettings, "AdvUsageStat", 1);
  const std::string document = WriteDocument(root / "doc.ps", 2);
  const fs::path library = installFolder + "libPelnorLib.so", away = root / "libPelnorLib.so";
  char appData[win::MAX_PATH] = "";
  ASSERT_EQ(win::SHGetFolderPathA(nullptr, win::CSIDL_APPDATA, nullptr, win::SHGFP_TYPE_CURRENT, appData), win::S_OK);
  const fs::path bookings = fs::path(appData) / "Ulmer/Sparlo/Bookings";
  // A booking as it is kept before it is written: the first job's, which
  // waits while the statistics library is missing.
  fs::rename(library, away);
  ASSERT_EQ(Print(document), 0);
  fs::rename(away, library);
  std::vector<fs::path> kept(fs::directory_iterator(bookings), {});
  ASSERT_EQ(kept.size(), 1u);
  const std::string asKept = testing_support::ReadFile(kept[0]);

  ASSERT_EQ(Print(document), 0);  // its own row, then the one that waited
  EXPECT_FALSE(fs::exists(kept[0]));
  EXPECT_EQ(Rows(dataFile, "select count(*) from UsageHistory"), "2\n");
  // The second job's run ended just after it wrote the booking.
  testing_support::WriteFile(kept[0], asKept);
  ASSERT_EQ(Print(document), 0);
  EXPECT_FALSE(fs::exists(kept[0]));
  EXPECT_EQ(Rows(dataFile, "select JobID, NumOfPages from UsageHistory order by JobID"), "1|2\n2|2\n3|2\n");
  EXPECT_EQ(Rows(dataFile, "select JobID, count(*) from UsageDetails group by JobID order by JobID"),
            "1|2\n2|2\n3|2\n");
}

// A PDF or image job, where no page passes through the processor, is booked
// with the pages the spooler counts for it (those its document announces), not
// with the files Ghostscript wrote; a job with no count is written and not booked.
TEST_F(StatisticsTest, APdfOrImageJobIsBookedWithThePagesTheSpoolerCounts) {
  testing_support::SetRegistryString(win::HKEY_CURRENT_USER, kSettings, "PrintOutFormat", "PDF");
  ASSERT_EQ(Print(WriteDocument(root / "announced.ps", 3, true)), 0);
  ASSERT_EQ(Print(WriteDocument(root / "silent.ps", 2)), 0);
  std::string claimsOne = testing_support::ReadFile(WriteDocument(root / "three.ps", 3, true));
  claimsOne.replace(claimsOne.find("%%Pages: 3"), 10, "%%Pages: 1");
  ASSERT_EQ(Print(testing_support::WriteFile(root / "claims-one.ps", claimsOne)), 0);
  testing_support::SetRegistryString(win::HKEY_CURRENT_USER, kSettings, "PrintOutFormat", "IMAGE");
  testing_support::SetRegistryString(win::HKEY_CURRENT_USER, kSettings, "DefaultImageFormat", "jpeg");
  ASSERT_EQ(Print(root / "claims-one.ps"), 0);
  EXPECT_EQ(Rows(dataFile, "select JobID, PrintOutFormatID, NumOfPages from UsageHistory"),
            "1|2|3\n2|2|1\n3|3|1\n");
}

}  // namespace
