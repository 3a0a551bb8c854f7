#include "processor/usage_statistics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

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

TEST_F(UsageStatisticsTest, AMissingLibraryIsLoggedOnceAndNothingElseHappens) {
  CAppConfig config((root / "bin").c_str());
  SaveJobStatistics(config, {"carol", 2, false}, kThreePages);
  auto lines = LogLines(log);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "File " + installDir + "/PelnorLib.dll not found!");
}

}  // namespace
