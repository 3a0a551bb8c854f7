// The demo's own road: its jobs script beside its print service. A job of
// the queue ends at the hand-over; the demo shows its printer's documents and
// stops its print service only once that printer has printed them and the
// user's follower of hand-overs has booked them and ended.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/linux_account.h"
#include "settled_jobs.h"
#include "testing/machine_root_fixture.h"
#include "testing/raster.h"
#include "usage_rows.h"

namespace {

namespace fs = std::filesystem;
using testing_support::BinPath;
using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::WriteFile;

class Demo : public testing_support::MachineRootTest {};

TEST_F(Demo, ShowsEveryDocumentItsPrinterPrintedAndEveryBookingAndLeavesNothingRunning) {
  // The user who prints is the one whose settings the jobs read.
  const auto self = platform::LookUpAccount(::geteuid());
  ASSERT_TRUE(self);
  ::setenv("SPARLO_USER", self->name.c_str(), 1);
  const std::string page = "%!PS\n0 setgray 100 100 moveto 200 0 rlineto 0 300 rlineto -200 0 rlineto fill showpage\n";
  const std::string first = WriteFile(root / "documents/first", page);
  const std::string second = WriteFile(root / "documents/second", page);
  const std::string printed = root / "Printed", said = root / "demo.out";

  EXPECT_EQ(RunProgram({BinPath("sparlo-demo-print-service"), printed, "--",
                        std::string(SPARLO_SOURCE_DIR) + "/scripts/sparlo-demo-jobs.sh", first, second},
                       "", said, true),
            0)
      << ReadFile(said);
  const std::string output = ReadFile(said);

  std::set<std::string> documents;
  for (const auto& entry : fs::directory_iterator(printed)) {
    const std::string name = entry.path().filename();
    documents.insert(name.substr(name.find('-') + 1));
    EXPECT_NE(ReadFile(entry.path()).find("%%Page: "), std::string::npos) << name;
  }
  EXPECT_EQ(documents, (std::set<std::string>{"first.ps", "second.ps"})) << output;
  for (const char* title : {"first", "second"})
    EXPECT_NE(output.find(std::string("(") + title + "): completed"), std::string::npos) << output;
  EXPECT_EQ(setup_tests::Rows(setup_tests::CommonDocumentsFolder() + "Sparlo.sdf",
                              "select count(*), sum(NumOfPages) from UsageHistory"),
            "2|2\n")
      << output;
  // The print service is gone: a follower still there would wait minutes for it.
  for (const auto& [pid, process] : setup_tests::OurProcesses(0)) {
    ADD_FAILURE() << "still running: " << ReadFile("/proc/" + std::to_string(pid) + "/cmdline");
    win::CloseHandle(process);
  }
}

}  // namespace
