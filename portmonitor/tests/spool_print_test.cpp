// The whole road through the spooler: `spool print` loads libHeskPort.so as
// the monitor of the printer's port and the monitor runs the port's program.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/machine_root.h"
#include "platform/spooler.h"
#include "port_test_support.h"

// The test's own environment is handed on to every spawned spool process.
extern char** environ;

using namespace win;
using namespace port_test;

namespace {

constexpr const char* kPrinter = "Tovik Sparlo";
constexpr const char* kPort = "PPT1:";

class SpoolPrintTest : public testing_support::MachineRootTest {
 protected:
  // Each test starts with the monitor installed, the fake program on the port with "--" as its
  // only argument, a printer on that port and an empty work folder under the machine root. Tests
  // replace the port's arguments as they need.
  void SetUp() override {
    InstallMonitor();
    AddFakePort(kPort, "--");
    AddPrinterOn(kPrinter, kPort);
    work = root / "work";
    std::filesystem::create_directories(work);
  }

  // Starts `spool` with the arguments; its output goes to a file of its own.
  pid_t StartSpool(const std::vector<std::string>& arguments, const std::string& outputName) {
    std::vector<std::string> all{testing_support::BinPath("spool")};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string output = work + "/" + outputName;
    // Standard output goes to the named file and standard error is joined to it, so Output shows
    // both.
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // The child runs inside the work folder, so tests can check that no stray file appeared there.
    posix_spawn_file_actions_addchdir_np(&actions, work.c_str());
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }
  // Returns the exit code, or -1 when the process did not exit normally, for example when it was
  // killed by a signal.
  static int Wait(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Output(const std::string& name) { return testing_support::ReadFile(work + "/" + name); }
  std::string Document(const std::string& name, const std::string& data) {
    return testing_support::WriteFile(work + "/" + name, data);
  }
  struct JobState {
    DWORD id = 0, status = 0;
    std::string reason;
  };
  // Lists up to 100 of the printer's level-1 jobs, starting from the first. A first EnumJobsA call
  // learns the needed size and a second fills the buffer. A printer that cannot be opened, or an
  // empty queue, gives an empty list.
  static std::vector<JobState> Jobs() {
    std::string name = kPrinter;
    HANDLE printer = nullptr;
    if (!OpenPrinterA(name.data(), &printer, nullptr)) return {};
    DWORD needed = 0, returned = 0;
    EnumJobsA(printer, 0, 100, 1, nullptr, 0, &needed, &returned);
    std::vector<BYTE> buffer(needed);
    std::vector<JobState> jobs;
    if (needed > 0 && EnumJobsA(printer, 0, 100, 1, buffer.data(), needed, &needed, &returned)) {
      const auto* records = reinterpret_cast<const JOB_INFO_1A*>(buffer.data());
      for (DWORD i = 0; i < returned; ++i)
        jobs.push_back({records[i].JobId, records[i].Status, records[i].pStatus ? records[i].pStatus : ""});
    }
    ClosePrinter(printer);
    return jobs;
  }
  // Returns only the byte size the first EnumJobsA call reports as needed, which is 0 exactly when
  // the queue is empty. Returns -1 when the printer cannot be opened.
  static int QueuedJobs() {
    std::string name = kPrinter;
    HANDLE printer = nullptr;
    if (!OpenPrinterA(name.data(), &printer, nullptr)) return -1;
    DWORD needed = 0, returned = 0;
    EnumJobsA(printer, 0, 100, 1, nullptr, 0, &needed, &returned);
    ClosePrinter(printer);
    return static_cast<int>(needed);
  }

  std::string work;
};

// Three document names built from quotes, shell substitution and backslashes, plus a user name
// with a semicolon, go through spool print. Each run must receive them as plain filtered
// arguments, followed by a /File argument, and must get the whole 200000-byte document as input.
TEST_F(SpoolPrintTest, NamesReachTheProgramAsPlainArgumentsAndRunNothing) {
  AddFakePort(kPort, "-std -- %d %u fixed");
  const std::string data(200000, 'P');
  const std::string file = Document("doc.ps", data);
  const std::vector<std::string> documents = {"a\" ; touch /tmp/x ; \"b", "$(touch /tmp/x)", "x\\\" -evil \\"};
  for (std::size_t i = 0; i < documents.size(); ++i) {
    const std::string out = "out" + std::to_string(i);
    ASSERT_EQ(Wait(StartSpool({"print", "-p", kPrinter, "-d", documents[i], "-u", "mallory;id", file}, out)), 0)
        << Output(out);
    EXPECT_NE(Output(out).find("printed on Tovik Sparlo"), std::string::npos) << Output(out);
  }
  const auto runs = FakeRuns();
  ASSERT_EQ(runs.size(), documents.size());
  // Quotes, slashes and backslashes are filtered out of the names, while $, parentheses and
  // semicolons stay. The rules match BuildCommandLine's own tests.
  const std::string expectedNames[] = {"a ; touch tmpx ; b", "$(touch tmpx)", "x -evil "};
  for (std::size_t i = 0; i < runs.size(); ++i) {
    ASSERT_EQ(runs[i].arguments.size(), 6u) << i;
    EXPECT_EQ(std::vector<std::string>(runs[i].arguments.begin(), runs[i].arguments.begin() + 5),
              (std::vector<std::string>{"-std", "--", expectedNames[i], "mallory;id", "fixed"}));
    // The sixth argument is /File followed by a temporary file in the user's Temp folder. In that
    // folder path the user name's semicolon appears as %3B.
    EXPECT_EQ(runs[i].arguments[5].rfind("/File" + root / "Users/mallory%3Bid/AppData/Local/Temp/$", 0), 0u)
        << runs[i].arguments[5];
    EXPECT_EQ(runs[i].input, data);
  }
  // Nothing was run: no file appeared where the program ran.
  EXPECT_FALSE(std::filesystem::exists(work + "/tmpx"));
  // The work folder holds only the document and one output file per run: 1 + 3 = 4 entries.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(work), std::filesystem::directory_iterator()),
            1 + static_cast<long>(documents.size()));
  // Printed jobs leave the queue and leave no temporary files behind.
  EXPECT_EQ(QueuedJobs(), 0);
  EXPECT_TRUE(MonitorTempFiles().empty());
}

// A failed job is no printed job: `spool print` says why and fails, and the
// job waits in the queue with its data until it is restarted or cancelled.
TEST_F(SpoolPrintTest, AFailedJobWaitsInTheQueueWithItsReasonUntilRestartedOrCancelled) {
  struct Case {
    const char* arguments;
    const char* reason;
  };
  const Case cases[] = {
      {"--die-after 5000 --", "The program ended with exit code 3."},
      // A killed program said nothing of why it ended, whatever it wrote before.
      {"--stderr \"a notice\n\" --die-after 5000 --killed --", "The program was killed by signal 9 (SIGKILL)."},
      {"--stderr \"first line\nthe reason\r\n\" --exit 4 --", "the reason"},
      // Last words that quote the job's own bytes are shown as printable text.
      {"--stderr \"Error: /undefined in \x89PNG\x1B[2J\xFF\tend\" --exit 4 --", "Error: /undefined in ?PNG [2J? end"},
  };
  // The 1 MiB document is far larger than the 5000 bytes of the first case. That run's recorded
  // input must therefore be exactly the first 5000 bytes.
  const std::string data(1 << 20, 'D');
  const std::string file = Document("big.ps", data);
  std::vector<DWORD> failed;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    AddFakePort(kPort, c.arguments);
    const std::string out = "out" + std::to_string(failed.size());
    // spool print exits with 1 for a failed job.
    EXPECT_EQ(Wait(StartSpool({"print", "-p", kPrinter, file}, out)), 1) << Output(out);
    const auto jobs = Jobs();
    // Each failed job stays queued, so the queue grows by one per case and the newest job is last.
    ASSERT_EQ(jobs.size(), failed.size() + 1);
    const JobState& job = jobs.back();
    EXPECT_EQ(job.status, JOB_STATUS_ERROR);
    EXPECT_EQ(job.reason, c.reason);
    EXPECT_NE(Output(out).find("job " + std::to_string(job.id) + " failed: " + c.reason), std::string::npos)
        << Output(out);
    EXPECT_EQ(Output(out).find("printed"), std::string::npos) << Output(out);
    failed.push_back(job.id);
  }
  EXPECT_TRUE(MonitorTempFiles().empty());

  // With a port program that succeeds, the first failed job is restarted. It prints the whole job
  // again, so its run is the fifth, after the four failing ones.
  AddFakePort(kPort, "--");
  EXPECT_EQ(Wait(StartSpool({"restart", std::to_string(failed[0])}, "restart")), 0) << Output("restart");
  EXPECT_NE(Output("restart").find("printed on Tovik Sparlo"), std::string::npos) << Output("restart");
  const auto runs = FakeRuns();
  ASSERT_EQ(runs.size(), 5u);
  EXPECT_EQ(runs[0].input, data.substr(0, 5000));
  EXPECT_EQ(runs[4].input, data);  // the whole job again
  // Cancelling the remaining failed jobs removes them and their data. The queue ends empty and no
  // temporary files are left.
  for (std::size_t i = 1; i < failed.size(); ++i)
    EXPECT_EQ(Wait(StartSpool({"cancel", std::to_string(failed[i])}, "cancel")), 0) << Output("cancel");
  EXPECT_TRUE(Jobs().empty());
  EXPECT_TRUE(MonitorTempFiles().empty());
}

// `-o media=…` and `-o orientation-requested=…` set the job's settings,
// which reach the program through the job facts; without them the printer's.
TEST_F(SpoolPrintTest, PaperAndOrientationOptionsSetTheJobsSettings) {
  const std::string file = Document("doc.ps", "%!PS");
  const std::string facts = "SOFTWARE\\Ulmer\\HeskPort";
  struct Case {
    std::vector<std::string> options;
    DWORD paper, orientation;
  };
  // Each case lists the paper and orientation numbers expected in the job facts. With no options,
  // the printer's own settings give 1 and 1.
  const Case cases[] = {{{"-o", "media=A3", "-o", "orientation-requested=landscape"}, 8, 2},
                        {{"-o", "media=legal"}, 5, 1},
                        {{}, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.options));
    std::vector<std::string> arguments{"print", "-p", kPrinter};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back(file);
    ASSERT_EQ(Wait(StartSpool(arguments, "out")), 0) << Output("out");
    // The job facts are read from the current user's settings key after each print.
    EXPECT_EQ(ReadValueNumber(HKEY_CURRENT_USER, facts, "PaperSize"), c.paper);
    EXPECT_EQ(ReadValueNumber(HKEY_CURRENT_USER, facts, "Orientation"), c.orientation);
  }
  // An unknown media name is refused with exit code 64.
  EXPECT_EQ(Wait(StartSpool({"print", "-p", kPrinter, "-o", "media=Napkin", file}, "bad")), 64) << Output("bad");

  // Without a paper asked for the document's own is taken; one asked for wins.
  const std::string a4 = Document("a4.ps", "%!PS-Adobe-3.0\n%%DocumentMedia: A4 595 842 0 () ()\n%%EndComments\n");
  ASSERT_EQ(Wait(StartSpool({"print", "-p", kPrinter, a4}, "a4")), 0) << Output("a4");
  // With no media asked for, the document's DocumentMedia comment for A4 sets paper 9. An explicit
  // -o media=legal then overrides it with 5.
  EXPECT_EQ(ReadValueNumber(HKEY_CURRENT_USER, facts, "PaperSize"), 9u);
  ASSERT_EQ(Wait(StartSpool({"print", "-p", kPrinter, "-o", "media=legal", a4}, "legal")), 0) << Output("legal");
  EXPECT_EQ(ReadValueNumber(HKEY_CURRENT_USER, facts, "PaperSize"), 5u);
}

// A printer name Windows refuses is refused, and the listing stays one line a printer.
TEST_F(SpoolPrintTest, PrinterNamesWindowsRefusesAreRefused) {
  // Names with a line break, only blanks, a comma or a backslash must each make add-printer exit
  // with 1.
  for (const std::string& name : std::vector<std::string>{"Two\nLines", "   ", "A,B", "A\\B"}) {
    EXPECT_EQ(Wait(StartSpool({"add-printer", name, "--folder", work + "/bad"}, "add")), 1) << name;
    EXPECT_NE(Output("add").find("spool: cannot add the printer "), std::string::npos) << Output("add");
  }
  ASSERT_EQ(Wait(StartSpool({"printers"}, "list")), 0);
  const std::string listing = Output("list");
  // The test's printer alone (a notice that the print service cannot be
  // reached, on standard error, is no printer line).
  int printers = 0;
  // Counts lines that contain a tab, which every printer line has. A last line without a newline
  // is not counted.
  for (std::size_t start = 0, end; (end = listing.find('\n', start)) != std::string::npos; start = end + 1)
    printers += listing.substr(start, end - start).find('\t') != std::string::npos;
  EXPECT_EQ(printers, 1) << listing;
  EXPECT_EQ(listing.find("Two"), std::string::npos) << listing;
}

// A program that never ends is ended when its job is cancelled.
TEST_F(SpoolPrintTest, CancellingAJobEndsAProgramThatWouldNeverEnd) {
  const std::string fifo = work + "/never";
  // The FIFO tells the test when the program has started and keeps that program blocked on it.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  AddFakePort(kPort, "--close-input-and-wait \"" + fifo + "\" --");
  SetPortNumber(kPort, "Delay", 600);
  const pid_t spool = StartSpool({"print", "-p", kPrinter, Document("doc.ps", "%!PS")}, "print");
  // This open returns once the program, having started, opens the FIFO; it
  // then waits for a byte that never comes.
  const int never = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(never, 0);
  // Exactly one start event so far: the program is running and has not ended.
  ASSERT_EQ(FakeEvents().size(), 1u);
  const auto jobs = Jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(Wait(StartSpool({"cancel", std::to_string(jobs[0].id)}, "cancel")), 0) << Output("cancel");
  // spool print exits with 2 once its job has been cancelled and the program ended.
  EXPECT_EQ(Wait(spool), 2) << Output("print");
  ::close(never);
  EXPECT_NE(Output("print").find("was cancelled"), std::string::npos) << Output("print");
  EXPECT_TRUE(Jobs().empty());
  EXPECT_TRUE(MonitorTempFiles().empty());
}

TEST_F(SpoolPrintTest, TwoJobsSentTogetherBothPrintOneAfterTheOther) {
  const std::string first = Document("first.ps", std::string(300000, '1'));
  const std::string second = Document("second.ps", std::string(300000, '2'));
  // Both spool processes are started before either is awaited, so their jobs reach the port
  // together.
  const pid_t a = StartSpool({"print", "-p", kPrinter, first}, "a");
  const pid_t b = StartSpool({"print", "-p", kPrinter, second}, "b");
  EXPECT_EQ(Wait(a), 0) << Output("a");
  EXPECT_EQ(Wait(b), 0) << Output("b");
  const auto runs = FakeRuns();
  ASSERT_EQ(runs.size(), 2u);
  std::vector<std::string> inputs{runs[0].input, runs[1].input};
  // Sorting removes the order, since which of the two jobs runs first is not fixed.
  std::sort(inputs.begin(), inputs.end());
  EXPECT_EQ(inputs, (std::vector<std::string>{std::string(300000, '1'), std::string(300000, '2')}));
  // The events must show the first run's start and end before the second run starts, so the two
  // programs never overlap.
  EXPECT_EQ(FakeEvents(),
            (std::vector<std::string>{"start " + std::to_string(runs[0].pid), "end " + std::to_string(runs[0].pid),
                                      "start " + std::to_string(runs[1].pid), "end " + std::to_string(runs[1].pid)}));
  EXPECT_EQ(QueuedJobs(), 0);
}

}  // namespace
