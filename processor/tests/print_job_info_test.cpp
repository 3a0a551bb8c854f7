#include "processor/print_job_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "processor_test_support.h"
#include "support/support_log.h"
#include "testing/machine_root_fixture.h"

using namespace win;
using namespace processor_test;

namespace {

class PrintJobInfoTest : public testing_support::MachineRootTest {
 protected:
  void SetUp() override { SetLogFileName(log.c_str()); }
  std::string log = root / "sparlo.log";
};

TEST_F(PrintJobInfoTest, WithoutAHandOffTheRecordKeepsItsInitialValues) {
  CPrintJobInfo info;
  EXPECT_FALSE(info.ReadFromRegistry(HKEY_CURRENT_USER, kJobInfoKeyPath));
  EXPECT_EQ(info.JobID, 0u);
  EXPECT_EQ(info.PrintDocumentName, "");
  EXPECT_EQ(info.UserName, "");
  EXPECT_EQ(info.Orientation, 1);
  EXPECT_EQ(info.PaperSize, 1);
  EXPECT_EQ(info.PrintQuality, 300);
  EXPECT_EQ(info.dmScale, 100);
  EXPECT_EQ(info.Copies, 1);
  EXPECT_EQ(info.Collate, 1);
  EXPECT_EQ(info.TotalPages, 1);
  EXPECT_EQ(info.PagesPrinted, 0);
}

TEST_F(PrintJobInfoTest, TheHandOffIsReadWithTypesCheckedAndNamesWithoutCase) {
  SetNumber(HKEY_CURRENT_USER, kJobInfoKeyPath, "jobid", 42);
  SetString(HKEY_CURRENT_USER, kJobInfoKeyPath, "PrintDocumentName", "Check Document");
  SetString(HKEY_CURRENT_USER, kJobInfoKeyPath, "UserName", std::string(260, 'u'));  // too long: empty
  SetString(HKEY_CURRENT_USER, kJobInfoKeyPath, "MachineName", "%HOST%", REG_EXPAND_SZ);
  SetNumber(HKEY_CURRENT_USER, kJobInfoKeyPath, "Orientation", 2);
  SetNumber(HKEY_CURRENT_USER, kJobInfoKeyPath, "PaperSize", 5);
  SetNumber(HKEY_CURRENT_USER, kJobInfoKeyPath, "PaperLength", 3556);
  SetNumber(HKEY_CURRENT_USER, kJobInfoKeyPath, "PaperWidth", 2159);
  SetNumber(HKEY_CURRENT_USER, kJobInfoKeyPath, "PrintQuality", static_cast<DWORD>(-4));
  SetString(HKEY_CURRENT_USER, kJobInfoKeyPath, "Copies", "3");  // mistyped: the default
  SetNumber(HKEY_CURRENT_USER, kJobInfoKeyPath, "pagesPrinted", 1);
  CPrintJobInfo info;
  EXPECT_TRUE(info.ReadFromRegistry(HKEY_CURRENT_USER, kJobInfoKeyPath));
  EXPECT_EQ(info.JobID, 42u);
  EXPECT_EQ(info.PrintDocumentName, "Check Document");
  EXPECT_EQ(info.UserName, "");
  EXPECT_EQ(info.MachineName, "%HOST%");
  EXPECT_EQ(info.Orientation, 2);
  EXPECT_EQ(info.PaperSize, 5);
  EXPECT_EQ(info.PaperLength, 3556);
  EXPECT_EQ(info.PaperWidth, 2159);
  EXPECT_EQ(info.PrintQuality, -4);
  EXPECT_EQ(info.dmScale, 100);
  EXPECT_EQ(info.Copies, 1);
  EXPECT_EQ(info.TotalPages, 0);  // missing in a hand-off: 0, not the record's 1
  EXPECT_EQ(info.PagesPrinted, 1);
}

TEST_F(PrintJobInfoTest, DumpWritesTheRecord) {
  CPrintJobInfo info;
  info.JobID = 7;
  info.PrintDocumentName = "Report";
  info.UserName = "tester";
  info.MachineName = "HOST";
  info.Dump();
  const std::vector<std::string> expected = {
      "[Print Job Info]",         "  - Job ID = 7",          "  - Document Name = Report",
      "  - User Name = tester",   "  - Machine Name = HOST", "  - Paper Orientation = 1",
      "  - Paper Size = 1",       "  - Paper Length = 0",    "  - Paper Width = 0",
      "  - Paper Quality = 300",  "  - Scale = 100",         "  - Copies = 1",
      "  - Collate = 1",          "  - Total Pages = 1",     "  - Pages Printed = 0",
      "",
  };
  EXPECT_EQ(LogLines(log), expected);
}

}  // namespace
