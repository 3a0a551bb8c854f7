#include "processor/usage_statistics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../src/pending_bookings.h"
#include "processor/app_config.h"
#include "processor_test_support.h"
#include "support/support_log.h"
#include "testing/machine_root_fixture.h"

using namespace win;
using namespace processor_test;

namespace {

class UsageStatisticsTest : public testing_support::MachineRootTest {
 protected:
  void SetUp() override {
    SetLogFileName(log.c_str());
    SetString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Ulmer\\Sparlo", "InstallDir", installDir);
    std::filesystem::create_directories(installDir);
    std::filesystem::create_directories(root / "bin");
  }
  void InstallLibrary() {
    std::filesystem::copy_file(testing_support::BinPath("libTestStatisticsLibrary.so"), installDir + "/libPelnorLib.so");
  }
  std::vector<std::string> Calls() {
    std::vector<std::string> lines;
    std::string text = testing_support::ReadFile(root / "statistics-calls.txt");
    for (size_t start = 0; start < text.size();) {
      size_t end = text.find('\n', start);
      lines.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    return lines;
  }
  std::string log = root / "sparlo.log";
  std::string installDir = root / "Program Files/Tovik Sparlo";
};

const std::vector<PageInkRecord> kThreePages = {
    {1, 2, 3, 4, 5, 6, 7, 8}, {10, 9, 8, 7, 6, 5, 4, 3}, {0, 0, 0, 0, 0, 0, 10000, 5000}};

TEST_F(UsageStatisticsTest, OneJobCallThenOnePageCallPerRecordInOrder) {
  InstallLibrary();
  CAppConfig config((root / "bin").c_str());
  config.SavingsPercentage = 50;
  config.TargetPrinterName = "Office";
  JobStatistics job{"alice", 3, false};
  SaveJobStatistics(config, job, kThreePages);
  std::string db = config.CommonAppDataDir + "Sparlo.sdf";
  EXPECT_EQ(Calls(), (std::vector<std::string>{
                         "job|" + db + "||4rTq8Wn|alice|Office||3|50|0",
                         "page|" + db + "|4rTq8Wn|7|1|1,2,3,4,5,6,7,8",
                         "page|" + db + "|4rTq8Wn|7|2|10,9,8,7,6,5,4,3",
                         "page|" + db + "|4rTq8Wn|7|3|0,0,0,0,0,0,10000,5000",
                     }));
}

TEST_F(UsageStatisticsTest, PdfJobsAreBookedWithTheirPagesAndFailedJobsSkipPages) {
  InstallLibrary();
  CAppConfig config((root / "bin").c_str());
  config.PrintOutFormat = "PDF";
  SaveJobStatistics(config, {"bob", 4, true}, {});
  SaveJobStatistics(config, {"fail", 2, false}, kThreePages);
  SaveJobStatistics(config, {"nobody", 0, false}, kThreePages);  // no pages: nothing
  auto calls = Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_NE(calls[0].find("|bob||PDF|4|0|1"), std::string::npos) << calls[0];
  EXPECT_NE(calls[1].find("|fail|"), std::string::npos);
}

// A booking the library does not take now (here: it is missing) is kept
// and written with the next job, after that job's own.
TEST_F(UsageStatisticsTest, ABookingNotTakenNowIsWrittenWithTheNextJob) {
  CAppConfig config((root / "bin").c_str());
  SaveJobStatistics(config, {"carol", 2, false}, kThreePages);
  auto lines = LogLines(log);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "File " + installDir + "/PelnorLib.dll not found!");
  EXPECT_EQ(lines[1], "The booking is kept and written with a later job.");

  InstallLibrary();
  SaveJobStatistics(config, {"dave", 1, false}, {});
  SaveJobStatistics(config, {"erin", 1, false}, {});  // nothing of carol's again
  const auto calls = Calls();
  ASSERT_EQ(calls.size(), 6u);
  EXPECT_NE(calls[0].find("|dave|"), std::string::npos) << calls[0];
  EXPECT_NE(calls[1].find("|carol|"), std::string::npos) << calls[1];
  EXPECT_NE(calls[4].find("|7|3|0,0,0,0,0,0,10000,5000"), std::string::npos) << calls[4];
  EXPECT_NE(calls[5].find("|erin|"), std::string::npos) << calls[5];
}

// A kept booking keeps the time its job printed, and is booked at that
// time when it is written later; a job booked as it prints is booked now.
TEST_F(UsageStatisticsTest, ABookingWrittenLateCarriesTheTimeItsJobPrinted) {
  CAppConfig config((root / "bin").c_str());
  SaveJobStatistics(config, {"carol", 2, false}, {});
  const std::string bookings = BookingsFolder(config.AppDataDir);
  std::vector<std::filesystem::path> kept(std::filesystem::directory_iterator(bookings), {});
  ASSERT_EQ(kept.size(), 1u);
  std::string text = testing_support::ReadFile(kept[0]);
  const std::size_t time = text.find("\ntime ");
  ASSERT_NE(time, std::string::npos) << text;
  text.replace(time, text.find('\n', time + 1) - time, "\ntime 981173106");  // 2001
  testing_support::WriteFile(kept[0], text);

  InstallLibrary();
  SaveJobStatistics(config, {"dave", 1, false}, {});
  const std::string db = config.CommonAppDataDir + "Sparlo.sdf";
  EXPECT_EQ(Calls(), (std::vector<std::string>{"job|" + db + "||4rTq8Wn|dave|||1|0|0",
                                               "job|" + db + "||4rTq8Wn|carol|||2|0|0|at 981173106"}));
}

// Page rows the database refuses half-way (a full disk) are logged with
// their reason, and once it takes them again the booking goes on where it
// stopped: the job's row is not written a second time, no page row twice.
TEST_F(UsageStatisticsTest, PageRowsRefusedHalfWayAreWrittenLaterAndTheJobRowOnce) {
  InstallLibrary();
  CAppConfig config((root / "bin").c_str());
  testing_support::WriteFile(root / "refused-page", "2\n");
  SaveJobStatistics(config, {"frank", 3, false}, kThreePages);
  EXPECT_EQ(Calls().size(), 2u);  // the job and page 1
  const auto lines = LogLines(log);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("Page 2 of job 7 could not be booked in the statistics database ", 0), 0u) << lines[0];

  std::filesystem::remove(root / "refused-page");
  SaveJobStatistics(config, {"grace", 1, false}, {});
  const auto calls = Calls();
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_NE(calls[2].find("|grace|"), std::string::npos) << calls[2];
  EXPECT_NE(calls[3].find("|7|2|10,9,8,7,6,5,4,3"), std::string::npos) << calls[3];
  EXPECT_NE(calls[4].find("|7|3|"), std::string::npos) << calls[4];
}

}  // namespace
