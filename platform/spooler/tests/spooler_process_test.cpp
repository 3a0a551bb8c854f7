// The spooler between processes: two programs printing to one target printer
// at once, and `spool cancel` stopping a job that `spool print` is running.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/errors.h"
#include "platform/file.h"
#include "platform/handle.h"
#include "platform/process.h"
#include "platform/spooler.h"
#include "spooler_test_support.h"
#include "testing/patience.h"
#include "testing/raster.h"
#include "testing/registry_values.h"

using namespace win;
using testing_support::BinPath;
using testing_support::MachineRootTest;

namespace {

class SpoolerProcessTest : public MachineRootTest {
 protected:
  // Starts a program of build/bin with arguments; its stdout goes to `out`,
  // and its stdin comes from `in` when given.
  PROCESS_INFORMATION Start(const std::vector<std::string>& arguments, const std::string& out = "",
                            HANDLE in = nullptr) {
    std::vector<std::string> all{BinPath(arguments[0])};
    all.insert(all.end(), arguments.begin() + 1, arguments.end());
    std::string command = JoinCommandLine(all);
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    HANDLE output = nullptr;
    if (!out.empty()) {
      output = CreateFileA(out.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
      startup.dwFlags = STARTF_USESTDHANDLES;
      startup.hStdOutput = output;
    }
    if (in != nullptr) {
      startup.dwFlags = STARTF_USESTDHANDLES;
      startup.hStdInput = in;
    }
    PROCESS_INFORMATION process{};
    EXPECT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                               &process))
        << command;
    if (output != nullptr) CloseHandle(output);
    return process;
  }

  // Waits for a process (within the patience, a safety net) and gives its exit code.
  DWORD Finish(PROCESS_INFORMATION& process) {
    EXPECT_EQ(WaitForSingleObject(process.hProcess, testing_support::kPatienceMilliseconds), WAIT_OBJECT_0);
    DWORD code = 0xFFFF;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return code;
  }

  DWORD Run(const std::vector<std::string>& arguments, const std::string& out = "") {
    PROCESS_INFORMATION p = Start(arguments, out);
    return Finish(p);
  }
};

TEST_F(SpoolerProcessTest, TwoProcessesPrintingToOneTargetPrinterAtOnceGiveTwoCompletePdfs) {
  const std::string folder = root / "out";
  ASSERT_EQ(Run({"spool", "add-printer", "Target", "--folder", folder, "--dpi", "300"}), 0u);
  spooler_test::Fifo readyA(root / "readyA"), readyB(root / "readyB"), go(root / "go");
  readyA.Listen();
  readyB.Listen();
  PROCESS_INFORMATION a = Start({"spooler_test_print", "Target", "Dark", "0", readyA.Path(), go.Path()});
  PROCESS_INFORMATION b = Start({"spooler_test_print", "Target", "Grey", "128", readyB.Path(), go.Path()});
  // Both have drawn their page; both end their documents together.
  EXPECT_TRUE(readyA.Heard());
  EXPECT_TRUE(readyB.Heard());
  go.Say(2);
  EXPECT_EQ(Finish(a), 0u);
  EXPECT_EQ(Finish(b), 0u);

  const std::vector<std::string> files = spooler_test::FilesIn(folder);
  ASSERT_EQ(files.size(), 2u);
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const int shade = file.find("-Dark.pdf") != std::string::npos ? 0 : 128;
    EXPECT_TRUE(file.find("-Dark.pdf") != std::string::npos || file.find("-Grey.pdf") != std::string::npos);
    // Whole: Ghostscript renders it, and the square is there in its shade.
    testing_support::GreyRaster page = testing_support::RasterisePage(folder + "/" + file, 300);
    ASSERT_EQ(page.width, 2550);
    EXPECT_EQ(page.At(75, 75), shade);
    EXPECT_EQ(page.At(75 + 99, 75 + 99), shade);
    EXPECT_EQ(page.At(75 + 100, 75 + 100), 255);
  }
  EXPECT_TRUE(spooler_test::SpoolFiles().empty());
}

TEST_F(SpoolerProcessTest, CancelStopsARunningJobAndItsDataLeavesTheSpoolFolder) {
  ASSERT_NO_FATAL_FAILURE(spooler_test::AddMonitoredPrinter("Slow", "BLOCK:"));
  // Four blocks of 64 KiB; the monitor holds on to the first.
  const std::string data = testing_support::WriteFile(root / "job.bin", std::string(4 * 65536, 'x'));
  spooler_test::Fifo writing(root / "testmonitor.writing"), go(root / "testmonitor.go");
  writing.Listen();

  PROCESS_INFORMATION print = Start({"spool", "print", "-p", "Slow", "-d", "Long", data}, root / "print.out");
  ASSERT_TRUE(writing.Heard());
  std::vector<std::string> spooled = spooler_test::SpoolFiles();
  ASSERT_EQ(spooled.size(), 2u);  // the record and the data of the running job

  ASSERT_EQ(Run({"spool", "jobs"}, root / "jobs.out"), 0u);
  const std::string jobs = testing_support::ReadFile(root / "jobs.out");
  EXPECT_NE(jobs.find("1\tSlow\tLong\ttester\tprinting"), std::string::npos) << jobs;
  ASSERT_EQ(Run({"spool", "cancel", "1"}), 0u);
  EXPECT_FALSE(std::filesystem::exists(platform::SpoolFolder() + "/00001.SPL"));  // at once

  go.Say();
  EXPECT_EQ(Finish(print), 2u);  // cancelled
  EXPECT_NE(testing_support::ReadFile(root / "print.out").find("Job 1 was cancelled."), std::string::npos);
  EXPECT_TRUE(spooler_test::SpoolFiles().empty());
  const std::string log = spooler_test::MonitorLog();
  EXPECT_EQ(spooler_test::Count(log, "WritePort "), 1);  // nothing after the cancel
  EXPECT_NE(log.find("EndDocPort 1"), std::string::npos);
  EXPECT_NE(log.find("ClosePort BLOCK:"), std::string::npos);

  // The port is free again: the next job runs through.
  ASSERT_EQ(Run({"spool", "print", "-p", "Slow", "-u", "other", data}), 0u);
  EXPECT_NE(spooler_test::MonitorLog().find("user=other"), std::string::npos);
}

// Jobs that wait for a busy port take it in the order they were made, not in
// the order they came to it (a user's backlog prints in its order): job 2,
// whose document comes last, prints before jobs 3 and 4, which waited longer.
TEST_F(SpoolerProcessTest, JobsWaitingForAPortTakeItInTheOrderTheyWereMade) {
  ASSERT_NO_FATAL_FAILURE(spooler_test::AddMonitoredPrinter("Slow", "BLOCK:"));
  const std::string data = testing_support::WriteFile(root / "job.bin", std::string(65536, 'x'));
  spooler_test::Fifo writing(root / "testmonitor.writing"), go(root / "testmonitor.go");
  writing.Listen();
  std::vector<PROCESS_INFORMATION> prints{Start({"spool", "print", "-p", "Slow", "-d", "Blocking", data})};
  ASSERT_TRUE(writing.Heard());  // job 1 has the port
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterA(const_cast<char*>("Slow"), &printer, nullptr));
  // Waits until job `id` is there and, unless `spooling`, waits for the port.
  auto awaitJob = [&](DWORD id, bool spooling) {
    const bool came = testing_support::WaitUntil(
        [&] {
          DWORD needed = 0;
          GetJobA(printer, id, 1, nullptr, 0, &needed);
          std::vector<BYTE> buffer(needed);
          if (needed == 0 || !GetJobA(printer, id, 1, buffer.data(), needed, &needed)) return false;
          const DWORD status = reinterpret_cast<const JOB_INFO_1A*>(buffer.data())->Status;
          return spooling || (status & JOB_STATUS_SPOOLING) == 0;
        },
        std::chrono::milliseconds(10));
    if (!came) ADD_FAILURE() << "job " << id << " did not come";
  };
  // Job 2 is made at once (its paper named, nothing of its document is read
  // first), and its document comes once jobs 3 and 4 wait.
  HANDLE documentRead = nullptr, documentWrite = nullptr;
  ASSERT_TRUE(CreatePipe(&documentRead, &documentWrite, nullptr, 0));
  prints.push_back(Start({"spool", "print", "-p", "Slow", "-o", "media=A4", "-d", "Made first"}, "", documentRead));
  CloseHandle(documentRead);
  awaitJob(2, true);
  for (DWORD id : {3u, 4u}) {
    prints.push_back(Start({"spool", "print", "-p", "Slow", "-d", "Job " + std::to_string(id), data}));
    awaitJob(id, false);
  }
  DWORD written = 0;
  EXPECT_TRUE(WriteFile(documentWrite, "job 2\n", 6, &written, nullptr));
  CloseHandle(documentWrite);
  awaitJob(2, false);
  ClosePrinter(printer);
  go.Say();
  for (PROCESS_INFORMATION& print : prints) EXPECT_EQ(Finish(print), 0u);
  const std::string log = spooler_test::MonitorLog();
  std::vector<std::size_t> started;
  for (int id = 1; id <= 4; ++id) started.push_back(log.find("StartDocPort Slow " + std::to_string(id) + " "));
  for (std::size_t i = 1; i < started.size(); ++i) EXPECT_LT(started[i - 1], started[i]) << log;
  EXPECT_NE(started.back(), std::string::npos) << log;
}

// Two users of one machine root: each sees and controls only their own jobs,
// and prints only for themselves; an administrator sees and cancels any.
TEST_F(SpoolerProcessTest, AUserSeesAndControlsOnlyTheirOwnJobsUnlessAnAdministrator) {
  ASSERT_NO_FATAL_FAILURE(spooler_test::AddMonitoredPrinter("Slow", "BLOCK:"));
  testing_support::SetRegistryString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tovik\\Platform", "Administrators",
                                     std::string("boss\0", 6), REG_MULTI_SZ);
  const std::string data = testing_support::WriteFile(root / "job.bin", std::string(4 * 65536, 'x'));
  spooler_test::Fifo writing(root / "testmonitor.writing"), go(root / "testmonitor.go");
  writing.Listen();
  setenv("SPARLO_USER", "alice", 1);
  PROCESS_INFORMATION print = Start({"spool", "print", "-p", "Slow", "-d", "Alices memo", data}, root / "print.out");
  ASSERT_TRUE(writing.Heard());
  auto jobsOf = [&](const char* user) {
    setenv("SPARLO_USER", user, 1);
    EXPECT_EQ(Run({"spool", "jobs"}, root / "jobs.out"), 0u);
    return testing_support::ReadFile(root / "jobs.out");
  };
  EXPECT_NE(jobsOf("alice").find("Alices memo"), std::string::npos);
  EXPECT_EQ(jobsOf("bob"), "");  // not even the document's name
  EXPECT_EQ(Run({"spool", "cancel", "1"}), 1u);
  EXPECT_EQ(Run({"spool", "restart", "1"}), 1u);
  EXPECT_EQ(Run({"spool", "print", "-p", "Slow", "-u", "alice", data}), 1u);  // nothing booked to alice
  EXPECT_EQ(spooler_test::SpoolFiles().size(), 2u);  // alice's job is untouched

  EXPECT_NE(jobsOf("boss").find("Alices memo\talice"), std::string::npos);
  EXPECT_EQ(Run({"spool", "cancel", "1"}), 0u);
  go.Say();
  EXPECT_EQ(Finish(print), 2u);  // cancelled
  setenv("SPARLO_USER", "tester", 1);
}

TEST_F(SpoolerProcessTest, SpoolRefusesABadCommandLineWithItsUsage) {
  const std::vector<std::vector<std::string>> bad = {
      {"spool"},
      {"spool", "print", "file.ps"},                       // no printer
      {"spool", "print", "-p"},                            // no printer name
      {"spool", "cancel", "seven"},                        // no job id
      {"spool", "cancel", "0"},                            // no job is 0
      {"spool", "add-printer", "Target"},                  // no folder
      {"spool", "add-printer", "Target", "--folder", "/tmp/x", "--dpi", "5"},
      {"spool", "add-printer", "Target", "--folder", "/tmp/x", "--papers", "A3,Napkin"},  // unknown paper
      {"spool", "add-printer", "Target", "--folder", "/tmp/x", "--papers", "A3,a3"},      // twice
      {"spool", "add-printer", "Target", "--folder", "/tmp/x", "--papers", "A3,"},
      {"spool", "printers", "extra"},
      {"spool", "print", "-p", "Target", "--colour", "file.ps"},
  };
  for (const auto& arguments : bad) {
    SCOPED_TRACE(JoinCommandLine(arguments));
    EXPECT_EQ(Run(arguments), 64u);
  }
  // A printer that is not there is a failure of its own, not of the syntax.
  EXPECT_EQ(Run({"spool", "print", "-p", "Nowhere", testing_support::WriteFile(root / "x.ps", "%!")}), 1u);
}


// Two machines (roots) printing into one folder: no document replaces another.
TEST_F(SpoolerProcessTest, TwoMachinesPrintingIntoOneFolderKeepEachOthersDocuments) {
  const std::string shared = root / "shared/", other = root / "other";
  const std::string a = testing_support::WriteFile(root / "a.pdf", "%PDF-1.4 from A\n");
  const std::string b = testing_support::WriteFile(root / "b.pdf", "%PDF-1.4 from B\n");
  auto spool = [](const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{BinPath("spool")};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return testing_support::RunProgram(argv);
  };
  const std::string ownRoot = root.Path();
  for (const auto& [machine, file] : {std::pair{ownRoot, a}, std::pair{other, b}, std::pair{ownRoot, a}}) {
    setenv("SPARLO_ROOT", machine.c_str(), 1);
    spool({"add-printer", "Office", "--folder", shared});
    EXPECT_EQ(spool({"print", "-p", "Office", "-d", "Report", file}), 0);
  }
  setenv("SPARLO_ROOT", ownRoot.c_str(), 1);
  EXPECT_EQ(spooler_test::FilesIn(shared),
            (std::vector<std::string>{"1-Report (2).pdf", "1-Report.pdf", "2-Report.pdf"}));
  EXPECT_EQ(testing_support::ReadFile(shared + "1-Report.pdf"), "%PDF-1.4 from A\n");
  EXPECT_EQ(testing_support::ReadFile(shared + "1-Report (2).pdf"), "%PDF-1.4 from B\n");
}

}  // namespace
