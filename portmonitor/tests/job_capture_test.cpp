// One job through the port operations, driven the way the spooler drives
// them, with the fake program as the port's Command.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "hesk_port_module.h"
#include "hesk_port_monitor.h"
#include "hesk_port_record.h"
#include "platform/errors.h"
#include "platform/file.h"
#include "platform/handle.h"
#include "platform/machine_root.h"
#include "platform/spooler.h"
#include "port_child.h"
#include "port_test_support.h"
#include "support/support_log.h"
#include "testing/patience.h"
#include "testing/sanitizers.h"

using namespace win;
using namespace port_test;

namespace {

constexpr const char* kPrinter = "Virtual";
constexpr const char* kPort = "PPT1:";
const std::string kUserKey = "SOFTWARE\\Ulmer\\HeskPort";

std::string Payload(std::size_t size, char seed) {
  std::string data(size, '\0');
  for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>(seed + i * 7 + i / 251);
  return data;
}

class JobCaptureTest : public testing_support::MachineRootTest {
 protected:
  void SetUp() override {
    table = InitializeMonitorTable();
    InstallMonitor();
    AddFakePort(kPort, "--");
    AddPrinterOn(kPrinter, kPort);
    std::string printerName = kPrinter;
    ASSERT_TRUE(OpenPrinterA(printerName.data(), &printer, nullptr));
    std::string portName = kPort;
    ASSERT_TRUE(table.pfnOpenPort(portName.data(), &port));
  }
  void TearDown() override {
    table.pfnClosePort(port);
    AbortPrinter(printer);
    ClosePrinter(printer);
  }

  // A job spooled by this process, as the spooler has it while it prints.
  DWORD NewJob(const std::string& document) {
    AbortPrinter(printer);  // the previous test job, if any
    std::string name = document;
    DOC_INFO_1A doc{name.data(), nullptr, nullptr};
    const DWORD job = StartDocPrinterA(printer, 1, reinterpret_cast<LPBYTE>(&doc));
    EXPECT_GT(job, 0u);
    return job;
  }
  BOOL StartDoc(DWORD job, const char* document, const char* printerName = kPrinter) {
    std::string name = document ? document : "", printerText = printerName, datatype = "RAW";
    DOC_INFO_1A doc{document ? name.data() : nullptr, nullptr, datatype.data()};
    return table.pfnStartDocPort(port, printerText.data(), job, 1, reinterpret_cast<LPBYTE>(&doc));
  }
  BOOL Write(const std::string& data, DWORD* written) {
    return table.pfnWritePort(port, reinterpret_cast<LPBYTE>(const_cast<char*>(data.data())),
                              static_cast<DWORD>(data.size()), written);
  }
  DWORD JobStatus(DWORD job) {
    DWORD needed = 0;
    GetJobA(printer, job, 1, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    if (needed == 0 || !GetJobA(printer, job, 1, buffer.data(), needed, &needed)) return 0xFFFFFFFF;
    return reinterpret_cast<const JOB_INFO_1A*>(buffer.data())->Status;
  }
  HANDLE ChildProcess() { return LockPortRecord(port)->process; }
  static void SetLogLevel(DWORD level) {
    HKEY key = nullptr;
    ASSERT_EQ(
        RegCreateKeyExA(HKEY_CURRENT_USER, kUserKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), 0);
    RegSetValueExA(key, "LogLevel", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&level), sizeof level);
    RegCloseKey(key);
  }

  MONITOR table{};
  HANDLE printer = nullptr;
  HANDLE port = nullptr;
};

TEST_F(JobCaptureTest, TheJobReachesTheProgramsInputAndItsFactsTheRegistry) {
  const std::string output = root / "port-output.txt";
  AddFakePort(kPort, "--stdout OUT --stderr ERR -- %d %u");
  SetPortNumber(kPort, "LogFileUse", 1);
  SetPortString(kPort, "LogFileName", output);
  const DWORD job = NewJob("Quarterly report");
  ASSERT_TRUE(StartDoc(job, "Quarterly report"));

  const std::string first = Payload(100000, 'a'), second = Payload(70000, 'q');
  DWORD written = 0;
  ASSERT_TRUE(Write(first, &written));
  EXPECT_EQ(written, first.size());
  ASSERT_TRUE(Write(second, &written));
  EXPECT_EQ(written, second.size());
  ASSERT_TRUE(table.pfnEndDocPort(port));

  const auto runs = FakeRuns();
  ASSERT_EQ(runs.size(), 1u);
  ASSERT_EQ(runs[0].arguments.size(), 8u);
  EXPECT_EQ(std::vector<std::string>(runs[0].arguments.begin(), runs[0].arguments.end() - 1),
            (std::vector<std::string>{"--stdout", "OUT", "--stderr", "ERR", "--", "Quarterly report", "tester"}));
  const std::string fileArgument = runs[0].arguments.back();
  const std::string tempFolder = root / "Users/tester/AppData/Local/Temp/$";
  EXPECT_EQ(fileArgument.rfind("/File" + tempFolder, 0), 0u) << fileArgument;
  EXPECT_EQ(runs[0].input, first + second);
  EXPECT_TRUE(MonitorTempFiles().empty());
  EXPECT_EQ(testing_support::ReadFile(output), "OUTERR");
  EXPECT_NE(JobStatus(job) & JOB_STATUS_DELETING, 0u);  // cancelled: it leaves the queue
  EXPECT_EQ(JobStatus(job) & JOB_STATUS_ERROR, 0u);

  // The job's facts, as the spooler has them.
  DWORD needed = 0;
  GetJobA(printer, job, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(GetJobA(printer, job, 2, buffer.data(), needed, &needed));
  const auto& info = *reinterpret_cast<const JOB_INFO_2A*>(buffer.data());
  ASSERT_NE(info.pDevMode, nullptr);
  EXPECT_EQ(ReadValueString(HKEY_CURRENT_USER, kUserKey, "PrintDocumentName"), "Quarterly report");
  EXPECT_EQ(ReadValueString(HKEY_CURRENT_USER, kUserKey, "UserName"), "tester");
  EXPECT_EQ(ReadValueString(HKEY_CURRENT_USER, kUserKey, "MachineName"), info.pMachineName);
  EXPECT_EQ(ReadValueNumber(HKEY_CURRENT_USER, kUserKey, "JobID"), job);
  EXPECT_EQ(ReadValueNumber(HKEY_CURRENT_USER, kUserKey, "Orientation"), DWORD(info.pDevMode->dmOrientation));
  EXPECT_EQ(ReadValueNumber(HKEY_CURRENT_USER, kUserKey, "PaperSize"), DWORD(info.pDevMode->dmPaperSize));
  EXPECT_EQ(ReadValueNumber(HKEY_CURRENT_USER, kUserKey, "PrintQuality"), DWORD(info.pDevMode->dmPrintQuality));
  EXPECT_EQ(ReadValueNumber(HKEY_CURRENT_USER, kUserKey, "dmScale"), DWORD(info.pDevMode->dmScale));
  EXPECT_EQ(ReadValueNumber(HKEY_CURRENT_USER, kUserKey, "PagesPrinted"), 0u);
}

TEST_F(JobCaptureTest, AJobTheSpoolerNoLongerKnowsGetsUnknownFactsAndTheDefaultName) {
  ASSERT_TRUE(StartDoc(99999, nullptr));
  ASSERT_TRUE(table.pfnEndDocPort(port));
  EXPECT_EQ(ReadValueString(HKEY_CURRENT_USER, kUserKey, "PrintDocumentName"), "HeskPort");
  EXPECT_EQ(ReadValueString(HKEY_CURRENT_USER, kUserKey, "UserName"), "");
  EXPECT_EQ(ReadValueNumber(HKEY_CURRENT_USER, kUserKey, "Orientation"), 0xFFFFFFFFu);
  EXPECT_EQ(ReadValueNumber(HKEY_CURRENT_USER, kUserKey, "Copies"), 0xFFFFFFFFu);
  EXPECT_EQ(ReadValueNumber(HKEY_CURRENT_USER, kUserKey, "TotalPages"), 0u);
}

TEST_F(JobCaptureTest, AProgramThatDiesMidJobFailsTheJobAndTheNextJobPrints) {
  SetLogLevel(0);
  AddFakePort(kPort, "--die-after 1000 --");
  const DWORD job = NewJob("Doomed");
  ASSERT_TRUE(StartDoc(job, "Doomed"));
  const std::string block = Payload(65536, 'd');
  DWORD written = 0;
  ASSERT_TRUE(Write(block, &written));
  EXPECT_EQ(written, block.size());
  ASSERT_EQ(WaitForSingleObject(ChildProcess(), INFINITE), WAIT_OBJECT_0);
  for (int i = 0; i < 3; ++i) {  // accepted and dropped
    written = 0;
    ASSERT_TRUE(Write(block, &written));
    EXPECT_EQ(written, block.size());
  }
  EXPECT_NE(JobStatus(job) & JOB_STATUS_ERROR, 0u);
  EXPECT_NE(JobStatus(job) & JOB_STATUS_DELETING, 0u);
  EXPECT_TRUE(MonitorTempFiles().empty());
  ASSERT_TRUE(table.pfnEndDocPort(port));
  EXPECT_TRUE(MonitorTempFiles().empty());
  EXPECT_NE(MonitorLog().find("(PPT1:) WritePort: Process not running -> Ignore 65536 bytes.\r\n"), std::string::npos);
  EXPECT_NE(MonitorLog().find("(PPT1:) EndDocPort: process finished after"), std::string::npos);

  AddFakePort(kPort, "--");
  const DWORD next = NewJob("Next");
  ASSERT_TRUE(StartDoc(next, "Next"));
  ASSERT_TRUE(Write(block, &written));
  ASSERT_TRUE(table.pfnEndDocPort(port));
  const auto runs = FakeRuns();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].input, block.substr(0, 1000));
  EXPECT_EQ(runs[1].input, block);
  EXPECT_EQ(JobStatus(next) & JOB_STATUS_ERROR, 0u);
  EXPECT_TRUE(MonitorTempFiles().empty());
}

// A write the running program refuses (it closed its input) is accepted and
// dropped, as are the job's further bytes, and the job is marked failed.
TEST_F(JobCaptureTest, AWriteTheRunningProgramRefusesIsDroppedAndFailsTheJob) {
  const std::string fifo = root / "go";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  AddFakePort(kPort, "--close-input-and-wait \"" + fifo + "\" --");
  const DWORD job = NewJob("Refused");
  ASSERT_TRUE(StartDoc(job, "Refused"));
  // Only the program holds its input open now; it closes it and then opens
  // the FIFO, which lets this open return.
  CloseIfOpen(LockPortRecord(port)->stdinRead);
  const int go = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(go, 0);
  for (const std::string data : {"data", "more data"}) {
    DWORD written = 7;
    EXPECT_TRUE(Write(data, &written));
    EXPECT_EQ(written, data.size());
  }
  EXPECT_NE(JobStatus(job) & JOB_STATUS_ERROR, 0u);
  ASSERT_EQ(::write(go, "x", 1), 1);
  ::close(go);
  ASSERT_TRUE(table.pfnEndDocPort(port));
  EXPECT_NE(JobStatus(job) & JOB_STATUS_ERROR, 0u);
  EXPECT_TRUE(MonitorTempFiles().empty());
}

TEST_F(JobCaptureTest, RefusedJobsStartNothingAndLeaveNoFile) {
  SetLogLevel(0);
  AddPrinterOn("Bidi", kPort, PRINTER_ATTRIBUTE_ENABLE_BIDI);
  EXPECT_FALSE(StartDoc(1, "Doc", "Bidi"));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_COMMAND);
  EXPECT_NE(MonitorLog().find("(PPT1:) You must disable bi-directional printer support for this printer.\r\n"),
            std::string::npos);

  SetPortString(kPort, "Command", "");
  const DWORD job = NewJob("Doc");
  EXPECT_FALSE(StartDoc(job, "Doc"));
  EXPECT_NE(MonitorLog().find("Error Code"), std::string::npos);
  DWORD written = 0;
  EXPECT_FALSE(Write("data", &written));  // no job active

  HANDLE gone = nullptr;
  std::string goneName = "GONE:";
  ASSERT_TRUE(table.pfnOpenPort(goneName.data(), &gone));
  std::string printerName = kPrinter;
  DOC_INFO_1A doc{nullptr, nullptr, nullptr};
  EXPECT_FALSE(table.pfnStartDocPort(gone, printerName.data(), job, 1, reinterpret_cast<LPBYTE>(&doc)));
  EXPECT_EQ(GetLastError(), 0x80040152u);
  EXPECT_NE(MonitorLog().find("(GONE:) Could not read the config data from the registry!\r\n"), std::string::npos);
  table.pfnClosePort(gone);

  EXPECT_TRUE(FakeRuns().empty());
  EXPECT_TRUE(MonitorTempFiles().empty());
}

TEST_F(JobCaptureTest, OutputModesDecideWhatIsKeptAndWhichTemporaryFileThereIs) {
  const std::string output = root / "port-output.txt";
  SetPortNumber(kPort, "LogFileUse", 1);
  SetPortString(kPort, "LogFileName", output);

  // 2: standard output is read and dropped, standard error kept. Numbered
  // file with no temporary-file use: %1 names it and there is no /File.
  AddFakePort(kPort, "--stdout OUT --stderr ERR -- %1");
  SetPortNumber(kPort, "Output", 2);
  SetPortNumber(kPort, "TempFileUse", 0);
  ASSERT_TRUE(StartDoc(NewJob("a"), "a"));
  ASSERT_TRUE(table.pfnEndDocPort(port));
  EXPECT_EQ(testing_support::ReadFile(output), "ERR");

  SetPortNumber(kPort, "Output", 3);
  ASSERT_TRUE(StartDoc(NewJob("b"), "b"));
  const std::string numbered = root / "Users/Public/Documents/Ulmer/HeskPort/_hesk_tmp_001.$";
  EXPECT_EQ(GetFileAttributesA(numbered.c_str()) != INVALID_FILE_ATTRIBUTES, true);
  ASSERT_TRUE(table.pfnEndDocPort(port));
  EXPECT_EQ(testing_support::ReadFile(output), "OUTERR");  // created anew for each job

  // With temporary-file use on as well, the unique file replaces the numbered one.
  SetPortNumber(kPort, "TempFileUse", 1);
  ASSERT_TRUE(StartDoc(NewJob("c"), "c"));
  EXPECT_EQ(MonitorTempFiles().size(), 1u);
  ASSERT_TRUE(table.pfnEndDocPort(port));

  const auto runs = FakeRuns();
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].arguments.back(), "--");  // no temporary file at all: %1 is empty
  EXPECT_EQ(runs[1].arguments.back(), numbered);
  EXPECT_EQ(runs[2].arguments.back().rfind("/File" + root / "Users/tester/AppData/Local/Temp/$", 0), 0u);
  EXPECT_EQ(runs[2].arguments[runs[2].arguments.size() - 2], runs[2].arguments.back().substr(5));
  EXPECT_TRUE(MonitorTempFiles().empty());
}

// 4: the program finds the extra pipe's write end as descriptor 3, which "%h"
// names, and the monitor drains it with the console output (more than a pipe
// holds gets through). Without the extra pipe "%h" names the invalid handle,
// and so it does for the follow-up program.
TEST_F(JobCaptureTest, OutputModeFourHandsTheProgramAnExtraPipeThatIsDrained) {
  SetPortString(kPort, "GUIAppCommand", FakeProcessorPath());
  SetPortString(kPort, "GUIAppArguments", "--no-input -- %h");
  for (DWORD mode : {4u, 0u}) {
    SCOPED_TRACE(mode);
    AddFakePort(kPort, "--extra %h -- %h");
    SetPortNumber(kPort, "Output", mode);
    SetPortNumber(kPort, "TempFileUse", 0);
    const DWORD job = NewJob("extra");
    ASSERT_TRUE(StartDoc(job, "extra"));
    DWORD written = 0;
    ASSERT_TRUE(Write("job data", &written));
    EXPECT_EQ(written, 8u);
    ASSERT_TRUE(table.pfnEndDocPort(port));
    EXPECT_EQ(JobStatus(job) & JOB_STATUS_ERROR, 0u);
  }
  const auto runs = FakeRuns();
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(runs[0].arguments.back(), "00000003");
  EXPECT_EQ(testing_support::ReadFile(root / ("fake-processor/" + std::to_string(runs[0].pid) + ".extra")),
            "written 262144");
  EXPECT_EQ(runs[0].input, "job data");
  EXPECT_EQ(runs[1].arguments.back(), "ffffffff");  // the follow-up program
  EXPECT_EQ(runs[2].arguments.back(), "ffffffff");
  EXPECT_EQ(testing_support::ReadFile(root / ("fake-processor/" + std::to_string(runs[2].pid) + ".extra")), "failed");
}

// What the program writes into the extra pipe is read off and dropped: it is
// never the reason of a job the program fails.
TEST_F(JobCaptureTest, TheExtraPipesDataIsNeverTheJobsReason) {
  AddFakePort(kPort, "--extra %h --exit 5 --");
  SetPortNumber(kPort, "Output", 4);
  SetPortNumber(kPort, "TempFileUse", 0);
  const DWORD job = NewJob("extra");
  ASSERT_TRUE(StartDoc(job, "extra"));
  DWORD written = 0;
  ASSERT_TRUE(Write("job data", &written));
  ASSERT_TRUE(table.pfnEndDocPort(port));
  EXPECT_NE(JobStatus(job) & JOB_STATUS_ERROR, 0u);
  EXPECT_NE(MonitorLog().find("(PPT1:) Job #" + std::to_string(job) + " failed: The program ended with exit code 5.\r\n"),
            std::string::npos)
      << MonitorLog();
}

// The monitor keeps a duplicate of the extra pipe's read end as its own; a
// process with no descriptor left for it refuses the job with its own line
// and keeps nothing of the pipe.
TEST_F(JobCaptureTest, AnExtraPipeWhoseReadEndCannotBeDuplicatedRefusesTheJob) {
  if (testing_support::kUnderSanitizers)
    GTEST_SKIP() << "the sanitizers' run time needs descriptors of its own to check memory";
  HeskPortRecord record;
  InitPortRecord(record);
  std::snprintf(record.portName, sizeof record.portName, "%s", kPort);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit low = saved;
  low.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 1024);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  // Every descriptor taken but the two of the pipe.
  std::vector<int> taken;
  for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken.push_back(fd);
  const bool filled = errno == EMFILE && taken.size() >= 2;
  for (int i = 0; i < 2 && filled; ++i) ::close(taken.back()), taken.pop_back();
  const bool created = filled && CreateExtraPipe(record);
  const DWORD error = GetLastError();
  for (int fd : taken) ::close(fd);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
  ASSERT_TRUE(filled);
  EXPECT_FALSE(created);
  EXPECT_EQ(error, ERROR_TOO_MANY_OPEN_FILES);
  EXPECT_FALSE(IsOpen(record.extraRead));
  EXPECT_FALSE(IsOpen(record.extraWrite));
  EXPECT_NE(MonitorLog().find("(PPT1:) Duplicate printer pipe handle failed.\r\n"), std::string::npos)
      << MonitorLog();
}

// The port's Delay is at least 15 seconds.
TEST_F(JobCaptureTest, ThePortsDelayIsAtLeastFifteenSeconds) {
  for (const auto& [delay, applied] : {std::pair<DWORD, DWORD>{0, 15}, {3, 15}, {14, 15}, {15, 15}, {40, 40}}) {
    SetPortNumber(kPort, "Delay", delay);
    ASSERT_TRUE(StartDoc(NewJob("delay"), "delay"));
    EXPECT_EQ(LockPortRecord(port)->config.delay, applied) << delay;
    ASSERT_TRUE(table.pfnEndDocPort(port));
  }
}

// The follow-up program starts once the program has ended or the port's
// Delay is over, whichever comes first: a program still running then goes on
// while the follow-up program runs, and the job waits for it.
TEST_F(JobCaptureTest, TheFollowUpProgramStartsOnceTheDelayIsOverThoughTheProgramRuns) {
  const std::string hold = root / "hold", started = root / "follow-up-started";
  ASSERT_EQ(::mkfifo(hold.c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(started.c_str(), 0600), 0);
  AddFakePort(kPort, "--close-input-and-wait \"" + hold + "\" --");
  SetPortString(kPort, "GUIAppCommand", FakeProcessorPath());
  SetPortString(kPort, "GUIAppArguments", "--no-input --release \"" + started + "\" --");
  const int startedEnd = ::open(started.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(startedEnd, 0);
  const DWORD job = NewJob("held");
  ASSERT_TRUE(StartDoc(job, "held"));
  LockPortRecord(port)->config.delay = 0;  // the Delay is over at once
  std::thread end([&] { EXPECT_TRUE(table.pfnEndDocPort(port)); });
  // A guard, not a measure: a follow-up program that waited for the program
  // would never come, as the program waits here.
  pollfd followUpStart{startedEnd, POLLIN, 0};
  EXPECT_EQ(::poll(&followUpStart, 1, testing_support::kPatienceMilliseconds), 1) << "no follow-up program while the program ran";
  const int release = ::open(hold.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(release, 0);
  EXPECT_EQ(::write(release, "x", 1), 1);
  ::close(release);
  end.join();
  ::close(startedEnd);
  EXPECT_EQ(JobStatus(job) & JOB_STATUS_ERROR, 0u);
  // The two may log their starts in either order: the program is told by its
  // arguments.
  const auto runs = FakeRuns();
  ASSERT_EQ(runs.size(), 2u);
  const bool programFirst = runs[0].arguments.front() != "--no-input";
  const FakeRun& program = runs[programFirst ? 0 : 1];
  const FakeRun& followUp = runs[programFirst ? 1 : 0];
  const auto events = FakeEvents();
  const auto at = [&](const std::string& event) { return std::find(events.begin(), events.end(), event) - events.begin(); };
  EXPECT_LT(at("start " + std::to_string(followUp.pid)), at("end " + std::to_string(program.pid)))
      << testing::PrintToString(events);
}

TEST_F(JobCaptureTest, TheFollowUpProgramRunsAfterTheProgramWithoutTheTemporaryFile) {
  SetPortString(kPort, "GUIAppCommand", FakeProcessorPath());
  SetPortString(kPort, "GUIAppArguments", "--no-input -- %1 %d");
  ASSERT_TRUE(StartDoc(NewJob("Letter"), "Letter"));
  ASSERT_TRUE(table.pfnEndDocPort(port));
  const auto runs = FakeRuns();
  ASSERT_EQ(runs.size(), 2u);
  const auto events = FakeEvents();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[1], "end " + std::to_string(runs[0].pid));  // one after the other
  ASSERT_EQ(runs[1].arguments.size(), 4u);
  EXPECT_EQ(runs[1].arguments[2], "Letter");
  EXPECT_EQ(runs[1].arguments[3], runs[0].arguments.back());  // the same /File
}

TEST_F(JobCaptureTest, TheUsersLogLevelIsClampedAndKeptWithoutAKey) {
  SetLogThreshold(1);
  RegDeleteTreeA(HKEY_CURRENT_USER, kUserKey.c_str());
  ApplyHeskPortLogLevel();
  EXPECT_EQ(GetLogThreshold(), 1);
  for (const auto& [stored, threshold] : {std::pair<DWORD, int>{7, 3}, {0xFFFFFFFF, 0}, {2, 2}}) {
    SetLogLevel(stored);
    ApplyHeskPortLogLevel();
    EXPECT_EQ(GetLogThreshold(), threshold) << stored;
  }
}

}  // namespace
