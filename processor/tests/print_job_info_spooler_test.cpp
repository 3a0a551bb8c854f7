#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/spooler.h"
#include "processor/print_job_info.h"
#include "support/support_log.h"
#include "testing/machine_root_fixture.h"

using namespace win;

namespace {

class PrintJobInfoSpoolerTest : public testing_support::MachineRootTest {
 protected:
  void SetUp() override {
    SetLogFileName((root / "sparlo.log").c_str());
    platform::AddTargetPrinter(kPrinter, root / "out/");
  }
  void TearDown() override {
    if (printer != nullptr) {
      AbortPrinter(printer);
      ClosePrinter(printer);
    }
  }

  // A job that is being spooled, with these settings.
  DWORD StartJob(const char* document) {
    DEVMODEA devMode{};
    devMode.dmSize = sizeof devMode;
    devMode.dmSpecVersion = DM_SPECVERSION;
    devMode.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PRINTQUALITY | DM_COPIES | DM_SCALE | DM_COLLATE;
    devMode.dmOrientation = DMORIENT_LANDSCAPE;
    devMode.dmPaperSize = DMPAPER_LEGAL;
    devMode.dmPrintQuality = 600;
    devMode.dmCopies = 2;
    devMode.dmScale = 90;
    devMode.dmCollate = DMCOLLATE_FALSE;
    PRINTER_DEFAULTSA defaults{nullptr, &devMode, PRINTER_ACCESS_USE};
    std::string name = kPrinter;
    EXPECT_TRUE(OpenPrinterA(name.data(), &printer, &defaults));
    std::string documentName = document;
    DOC_INFO_1A doc{documentName.data(), nullptr, nullptr};
    return StartDocPrinterA(printer, 1, reinterpret_cast<LPBYTE>(&doc));
  }

  static constexpr const char* kPrinter = "Office";
  HANDLE printer = nullptr;
};

TEST_F(PrintJobInfoSpoolerTest, TheSpoolersRecordReplacesTheHandOff) {
  DWORD job = StartJob("Check Document");
  ASSERT_NE(job, 0u);
  CPrintJobInfo info;
  info.UserName = "from the hand-off";
  info.TotalPages = 9;
  EXPECT_EQ(info.ReadFromSpooler(kPrinter, job), 1);
  EXPECT_EQ(info.PrintDocumentName, "Check Document");
  EXPECT_EQ(info.UserName, "tester");
  EXPECT_EQ(info.Orientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(info.PaperSize, DMPAPER_LEGAL);
  EXPECT_EQ(info.PrintQuality, 600);
  EXPECT_EQ(info.Copies, 2);
  EXPECT_EQ(info.dmScale, 90);
  EXPECT_EQ(info.Collate, DMCOLLATE_FALSE);
  EXPECT_EQ(info.TotalPages, 0);
  EXPECT_EQ(info.PagesPrinted, 0);
}

TEST_F(PrintJobInfoSpoolerTest, AJobOrPrinterTheSpoolerDoesNotKnowChangesNothing) {
  DWORD job = StartJob("Report");
  CPrintJobInfo info;
  info.PrintDocumentName = "from the hand-off";
  info.PaperSize = DMPAPER_A4;
  EXPECT_EQ(info.ReadFromSpooler("No Such Printer", job), 0);
  EXPECT_EQ(info.ReadFromSpooler(kPrinter, job + 100), 0);
  EXPECT_EQ(info.PrintDocumentName, "from the hand-off");
  EXPECT_EQ(info.PaperSize, DMPAPER_A4);
}

}  // namespace
