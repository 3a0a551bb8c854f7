// The installed system printing on a printer of the system's print service:
// a job of the virtual printer reaches the print service's queue thinned and
// is booked; a job that queue does not print fails, says why, and books
// nothing.
#include <gtest/gtest.h>
#include <cups/cups.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/cups/queues.h"
#include "testing/cups_scheduler.h"
#include "testing/machine_root_fixture.h"
#include "testing/raster.h"
#include "testing/registry_values.h"
#include "testing/running_program.h"
#include "usage_rows.h"

using testing_support::BinPath;
using setup_tests::CommonDocumentsFolder;
using setup_tests::Rows;

namespace {

constexpr const char* kSettings = "SOFTWARE\\Ulmer\\Sparlo";
constexpr int kDpi = 300;

class PrintServiceTargetTest : public testing_support::MachineRootTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(testing_support::RunProgram({BinPath("sparlo-install")}), 0);
    testing_support::SetRegistryNumber(win::HKEY_CURRENT_USER, kSettings, "ShowDialog", 0);
    testing_support::SetRegistryNumber(win::HKEY_CURRENT_USER, kSettings, "SavingsPercentage", 50);
    testing_support::SetRegistryNumber(win::HKEY_CURRENT_USER, kSettings, "AdvUsageStat", 1);
    testing_support::SetRegistryString(win::HKEY_CURRENT_USER, kSettings, "TargetPrinterName", "Office_Laser");
    office.device = platform::GenericPdfDevice(kDpi);
    cups.AddCaptureQueue("Office_Laser", office);
  }
  // A Letter page with a black square inch at (1 in, 1 in) from the top left.
  std::string Document() {
    return testing_support::WriteFile(root / "doc.ps", "%!PS\n<< /PageSize [612 792] >> setpagedevice\n"
                                                       "0 setgray 72 648 72 72 rectfill showpage\n");
  }
  int Print(std::string* output) {
    const std::string out = root / "spool.out";
    const int status = testing_support::RunProgram({BinPath("spool"), "print", "-p", "Tovik Sparlo", "-d", "doc",
                                                    Document()}, "", out, true);
    *output = testing_support::ReadFile(out);
    return status;
  }
  std::string Log() {
    return testing_support::ReadFile(root / "Users/tester/AppData/Roaming/Ulmer/Sparlo/Sparlo.log");
  }
  // The id of a job of the printer whose document is whole there and that
  // waits to print (until then the scheduler holds it); 0 when there is none.
  static int WaitingJobAt(const char* printer) {
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, printer, 0, CUPS_WHICHJOBS_ACTIVE);
    const int id = count > 0 && jobs[0].state == IPP_JSTATE_PENDING ? jobs[0].id : 0;
    cupsFreeJobs(count, jobs);
    return id;
  }

  std::string dataFile = CommonDocumentsFolder() + "Sparlo.sdf";
  testing_support::CaptureQueueOptions office;
  testing_support::CupsScheduler cups;
};

TEST_F(PrintServiceTargetTest, AJobReachesThePrintServicesPrinterThinnedAndIsBooked) {
  std::string output;
  ASSERT_EQ(Print(&output), 0) << output << cups.ErrorLog();
  const auto jobs = cups.CapturedJobs("Office_Laser");
  ASSERT_EQ(jobs.size(), 1u);
  const testing_support::CapturedJob& job = jobs.begin()->second;
  EXPECT_EQ(job.title, "doc");
  EXPECT_EQ(job.user, "tester");
  EXPECT_NE(job.options.find("media=na_letter_8.5x11in"), std::string::npos) << job.options;

  // The square keeps half its dots and nothing lands beside it (Ghostscript
  // paints an edge pixel that a shape's edge touches: one more row and
  // column).
  const std::string captured = testing_support::WriteFile(root / "captured.ps", job.document);
  const testing_support::GreyRaster page = testing_support::RasterisePage(captured, kDpi);
  ASSERT_EQ(page.width, 2550);
  ASSERT_EQ(page.height, 3300);
  long black = 0, stray = 0;
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x) {
      const bool inSquare = x >= kDpi - 1 && x <= 2 * kDpi && y >= kDpi - 1 && y <= 2 * kDpi;
      const int grey = page.At(x, y);
      if (grey != 255) (inSquare ? black : stray) += 1;
    }
  EXPECT_EQ(stray, 0);
  EXPECT_NEAR(double(black) / ((kDpi + 1) * (kDpi + 1)), 0.5, 0.02);

  EXPECT_EQ(Rows(dataFile, "select p.PrinterName, h.SparSetting, h.NumOfPages from UsageHistory h "
                           "join Printer p on p.PrinterID = h.PrinterID"),
            "Office_Laser|50|1\n");
}

// The print service away when a job starts from a terminal: the job fails
// at once, saying that the print service could not be reached (not that
// the printer could not be opened); nothing is booked.
TEST_F(PrintServiceTargetTest, AJobWhileThePrintServiceIsAwaySaysItCouldNotBeReached) {
  cups.Shutdown();
  std::string output;
  EXPECT_EQ(Print(&output), 1) << output;
  EXPECT_NE(output.find("failed: The target printer Office_Laser cannot be opened: the print service could not be "
                        "reached."),
            std::string::npos)
      << output;
  EXPECT_EQ(Rows(dataFile, "select count(*) from UsageHistory"), "0\n");
}

TEST_F(PrintServiceTargetTest, AJobThePrintServiceDoesNotPrintFailsAndBooksNothing) {
  cups.FailCaptures("Office_Laser", 1, "paper jam");
  std::string output;
  EXPECT_EQ(Print(&output), 1) << output;
  EXPECT_NE(output.find("failed"), std::string::npos) << output;
  EXPECT_TRUE(cups.CapturedJobs("Office_Laser").empty());
  EXPECT_EQ(Rows(dataFile, "select count(*) from UsageHistory"), "0\n");
}

// What became of the job at the printer reaches the user as it is: its job
// there deleted while the job waits for it to print (purged, as `cancel -x`
// does, or with its queue), or a printer that takes no jobs (as
// `cupsreject` makes it). The job fails saying so, never that the printer
// refused the document; nothing printed, nothing booked.
TEST_F(PrintServiceTargetTest, AJobDeletedAtThePrinterOrAPrinterThatRejectsJobsIsSaidSoAndBooksNothing) {
  constexpr const char* kPrinter = "Office_Laser";
  const std::string deleted = "The job of the target printer Office_Laser was deleted before it printed.";
  struct Case {
    const char* name;
    std::function<void()> before;         // the printer before the job
    std::function<void(int)> meanwhile;   // its job there, held by the stopped printer; none: no job waits
    std::string said;
  };
  const std::vector<Case> cases{
      {"purged", [&] { cups.StopQueue(kPrinter, "paused"); },
       [&](int job) { EXPECT_EQ(cupsCancelJob2(CUPS_HTTP_DEFAULT, kPrinter, job, 1), IPP_STATUS_OK); }, deleted},
      {"queue removed", [&] { cups.StopQueue(kPrinter, "paused"); },
       [&](int) { cups.DeleteQueue(kPrinter); }, deleted},
      {"rejects jobs", [&] { cups.RejectJobs(kPrinter, "toner being changed"); }, nullptr,
       "The target printer Office_Laser does not accept jobs."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cups.DeleteQueue(kPrinter);  // a fresh one
    cups.AddCaptureQueue(kPrinter, office);
    c.before();
    const std::string out = root / "spool.out";
    testing_support::RunningProgram spool(
        {BinPath("spool"), "print", "-p", "Tovik Sparlo", "-d", "doc", Document()}, out);
    if (c.meanwhile) {
      int job = 0;
      ASSERT_TRUE(spool.WaitUntil([&] { return (job = WaitingJobAt(kPrinter)) > 0; }))
          << testing_support::ReadFile(out);
      c.meanwhile(job);
    }
    EXPECT_EQ(spool.WaitForExit(), 1);
    const std::string output = testing_support::ReadFile(out);
    EXPECT_NE(output.find(c.said), std::string::npos) << output;
    EXPECT_EQ(output.find("refused the document"), std::string::npos) << output;
    EXPECT_NE(Log().find(c.said), std::string::npos) << Log();
    EXPECT_TRUE(cups.CapturedJobs(kPrinter).empty());
  }
  EXPECT_EQ(Log().find("refused the document"), std::string::npos) << Log();
  EXPECT_EQ(Rows(dataFile, "select count(*) from UsageHistory"), "0\n");
}

}  // namespace

