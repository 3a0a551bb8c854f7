// A job ends printed once, with its pages booked once, or failed: nothing of
// it printed, nothing booked, all its data kept in the queue for a restart.
// A cancelled job leaves nothing. Driven through the installed system as a
// user would: `spool print`, `spool restart`, `spool cancel`, PelnorRun and
// the real Ghostscript (behind a small script where the test must act while
// the job runs).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "job_road.h"
#include "small_disk.h"
#include "usage_rows.h"

namespace {

using namespace job_road;
using setup_tests::SmallDisk;

constexpr const char* kPortKey = "SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Hesk Port\\Ports\\PPT1:";

// Three pages with a box each; `lastPage` is PostScript run before the third
// page is shown.
std::string ThreePages(const std::string& lastPage = "", const std::string& comments = "%%Pages: 3\n") {
  std::string box = "0 setgray 100 100 moveto 400 0 rlineto 0 500 rlineto -400 0 rlineto closepath fill\n";
  return "%!PS\n" + comments + "<< /PageSize [612 792] >> setpagedevice\n" + box + "showpage\n" + box +
         "showpage\n" + box + lastPage + "showpage\n";
}

// The page count of each job booked in the statistics, one a line.
std::string BookedPages() {
  return setup_tests::Rows(setup_tests::CommonDocumentsFolder() + "Sparlo.sdf",
                           "select NumOfPages from UsageHistory order by JobID");
}

// The page count a PDF of our writer declares.
int PdfPages(const fs::path& pdf) {
  const std::string text = testing_support::ReadFile(pdf);
  const std::size_t pages = text.find("/Type /Pages");
  const std::size_t count = text.find("/Count ", pages);
  return pages == std::string::npos || count == std::string::npos ? -1 : std::stoi(text.substr(count + 7));
}

// Waits until a process that is no child of ours has ended. The bound is a
// safety net only: a process that never ends fails the test.
bool WaitUntilGone(pid_t pid) {
  if (pid <= 1) return false;
  const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) return errno == ESRCH;
  pollfd wait{fd, POLLIN, 0};
  const bool gone = ::poll(&wait, 1, testing_support::kPatienceMilliseconds) == 1;
  ::close(fd);
  return gone;
}

class JobWholeTest : public JobOutcomeTest {
 protected:
  // Ghostscript as a script: `before` runs, then the real one.
  void GhostscriptRunsFirst(const std::string& before) {
    const std::string gs = testing_support::WriteFile(root / "gs-script/gs", "#!/bin/sh\n" + before +
                                                                               "\nexec /usr/bin/gs \"$@\"\n");
    fs::permissions(gs, fs::perms::owner_all);
    SetGhostscript(gs);
  }
  void SetGhostscript(const std::string& path) {
    testing_support::SetRegistryString(HKEY_LOCAL_MACHINE, "SOFTWARE\\GPL\\Ghostscript\\8.54", "GS_DLL", path);
  }

  // `spool ARGUMENTS` started beside the test; its output goes to `name`.
  pid_t StartSpool(const std::vector<std::string>& arguments, const std::string& name) {
    std::vector<std::string> argv{BinPath("spool")};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return testing_support::StartProgram(argv, "", root / name, true);
  }
  // Its exit status, or -1 when it has not ended within the safety bound
  // (it is then killed, so that the test fails instead of hanging).
  static int WaitForSpool(pid_t pid) {
    if (pid <= 1) return -1;
    int status = 0;
    if (!WaitUntilGone(pid)) ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // The one job in the queue: its line of `spool jobs`.
  std::string OnlyJob() {
    const auto jobs = Jobs();
    return jobs.size() == 1 ? jobs[0] : "jobs: " + testing::PrintToString(jobs);
  }
  std::string UserLog() { return testing_support::ReadFile(root / "Users/tester/AppData/Roaming/Ulmer/Sparlo/Sparlo.log"); }

  // Prints a document that Ghostscript never ends by itself: the job fails
  // with `reason` and waits in error, nothing of it runs on, nothing is
  // printed or booked.
  void ExpectStoppedAtALimit(const std::string& document, const std::string& reason) {
    GhostscriptRunsFirst("echo $$ > '" + root / "gs.pid" + "'");
    const Outcome o = Print(document);
    EXPECT_EQ(o.status, 1) << o.output;
    EXPECT_NE(o.output.find("spool: job " + o.job + " failed: " + reason + "\n"), std::string::npos) << o.output;
    EXPECT_TRUE(WaitUntilGone(std::stoi(testing_support::ReadFile(root / "gs.pid"))));
    EXPECT_NE(OnlyJob().find("\terror\t"), std::string::npos) << OnlyJob();
    EXPECT_TRUE(Printed().empty());
    EXPECT_EQ(BookedPages(), "");
  }
};

// The job fails part-way: the pages before the fault are not printed, no
// row is booked, the job keeps its data in the queue with the cause as its
// reason, and a restart adds nothing until the cause is gone.
TEST_F(JobWholeTest, ADocumentThatCannotBeFinishedPrintsNothingAndBooksNothing) {
  std::unique_ptr<SmallDisk> disk;  // under the printed document, for its case
  struct Case {
    const char* name;
    std::string data;
    std::string reason;
    std::function<bool()> arrange;  // false: the case cannot run here
  };
  const auto nothing = [] { return true; };
  const std::vector<Case> cases = {
      {"a PostScript error on page 3", ThreePages("nosuchoperator\n"),
       "PostScript error /undefined in nosuchoperator on page 3.", nothing},
      {"a page far larger than any paper",
       ThreePages("<< /PageSize [20000 20000] >> setpagedevice\n"), "Page 3 is too large for the memory.", nothing},
      {"Ghostscript killed half-way", ThreePages(), "Ghostscript ended on page 3 with exit code 137.",
       [&] {
         // Two pages and a half of Ghostscript's output (8.4 MB a page), then it dies.
         const std::string gs = testing_support::WriteFile(
             root / "killed-gs/gs", "#!/bin/sh\n/usr/bin/gs \"$@\" | head -c 20000000\nkill -9 $$\n");
         fs::permissions(gs, fs::perms::owner_all);
         SetGhostscript(gs);
         return true;
       }},
      {"a full disk under the printed document", ThreePages(),
       "The document for the target printer Sparlo PDF cannot be made: There is not enough space on the disk.",
       [&] {
         SetGhostscript("/usr/bin/gs");
         disk = std::make_unique<SmallDisk>(root / "Printers/Sparlo PDF", 12288);
         return disk->Mounted();
       }},
  };
  std::vector<std::string> failed;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.arrange()) {
      std::printf("skipped \"%s\": mounting a small file system needs root\n", c.name);
      continue;
    }
    const Outcome o = Print(c.data);
    EXPECT_EQ(o.status, 1) << o.output;
    EXPECT_NE(o.output.find("spool: job " + o.job + " failed: " + c.reason + "\n"), std::string::npos) << o.output;
    EXPECT_TRUE(Printed().empty());
    EXPECT_EQ(BookedPages(), "");
    // The virtual printer's job alone waits, with all its data.
    const auto jobs = Jobs();
    ASSERT_EQ(jobs.size(), failed.size() + 1) << testing::PrintToString(jobs);
    EXPECT_NE(jobs.back().find("\terror\t" + std::to_string(c.data.size()) + " bytes"), std::string::npos)
        << jobs.back();
    failed.push_back(o.job);
    disk.reset();
  }
  // Ghostscript's routine warning about its resource folder is no error.
  EXPECT_EQ(UserLog().find("GenericResourceDir"), std::string::npos);

  // Restarted, the broken document fails again and adds nothing; the job
  // whose Ghostscript was killed prints whole, once.
  SetGhostscript("/usr/bin/gs");
  const Outcome again = Spool({"restart", failed[0]});
  EXPECT_EQ(again.status, 1) << again.output;
  EXPECT_TRUE(Printed().empty());
  EXPECT_EQ(BookedPages(), "");
  const Outcome restarted = Spool({"restart", failed[2]});
  EXPECT_EQ(restarted.status, 0) << restarted.output;
  ASSERT_EQ(Printed().size(), 1u);
  EXPECT_EQ(PdfPages(Printed()[0]), 3);
  EXPECT_EQ(BookedPages(), "3\n");
}

// The disk fills while the job prints, so that not even the job's record
// can take the failure: `spool print` still says the job failed, and once
// there is room again the job waits in the queue and prints once.
TEST_F(JobWholeTest, AFullDiskNeverTurnsIntoPrintedAndTheJobWaitsForRoom) {
  SmallDisk spool(root / "Windows/System32/spool/PRINTERS", 2 << 20);
  if (!spool.Mounted()) GTEST_SKIP() << "mounting a small file system needs root";
  GhostscriptRunsFirst(spool.FillCommand());
  const Outcome o = Print(kPage);
  EXPECT_EQ(o.status, 1) << o.output;
  EXPECT_NE(o.output.find("spool: job " + o.job + " failed: "), std::string::npos) << o.output;
  EXPECT_NE(o.output.find("There is not enough space on the disk."), std::string::npos) << o.output;
  EXPECT_EQ(o.output.find("printed"), std::string::npos) << o.output;
  EXPECT_TRUE(Printed().empty());
  EXPECT_EQ(BookedPages(), "");

  spool.MakeRoom();
  SetGhostscript("/usr/bin/gs");
  EXPECT_EQ(OnlyJob().rfind(o.job + "\tTovik Sparlo\tdoc\ttester\terror\t", 0), 0u) << OnlyJob();
  const Outcome restarted = Spool({"restart", o.job});
  EXPECT_EQ(restarted.status, 0) << restarted.output;
  EXPECT_EQ(Printed().size(), 1u);
  EXPECT_EQ(BookedPages(), "1\n");
  EXPECT_TRUE(Jobs().empty());
}

// The finished PDF cannot take a name in the target printer's folder: the
// job fails and waits (the target printer's own job does not: restarting
// both would print twice), nothing is booked, and it prints once the folder
// has room for its name.
TEST_F(JobWholeTest, ADocumentThatCannotTakeItsNameFailsTheJobAndOnlyTheJobWaits) {
  const fs::path folder = root / "Printers/Sparlo PDF";
  const std::string nextJob = testing_support::ReadFile(root / "Windows/System32/spool/PRINTERS/NEXTJOB");
  const int target = (nextJob.empty() ? 1 : std::stoi(nextJob)) + 1;  // the virtual printer's job comes first
  std::vector<fs::path> taken;
  for (int n = 1; n <= 1000; ++n)
    taken.push_back(testing_support::WriteFile(
        folder / (std::to_string(target) + "-doc" + (n > 1 ? " (" + std::to_string(n) + ")" : "") + ".pdf"), ""));
  const Outcome o = Print(kPage);
  EXPECT_EQ(o.status, 1) << o.output;
  EXPECT_NE(o.output.find("spool: job " + o.job +
                          " failed: The target printer Sparlo PDF refused the document: Cannot create a file when "
                          "that file already exists.\n"),
            std::string::npos)
      << o.output;
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1000);
  EXPECT_EQ(BookedPages(), "");
  EXPECT_EQ(OnlyJob().rfind(o.job + "\tTovik Sparlo\t", 0), 0u) << OnlyJob();

  for (const fs::path& file : taken) fs::remove(file);
  const Outcome restarted = Spool({"restart", o.job});
  EXPECT_EQ(restarted.status, 0) << restarted.output;
  EXPECT_EQ(Printed().size(), 1u);
  EXPECT_EQ(BookedPages(), "1\n");
  EXPECT_TRUE(Jobs().empty());
}

// `spool print` dies while it sends the job: its processor and Ghostscript
// end with it, nothing is printed, and the whole job waits in the queue.
TEST_F(JobWholeTest, ASenderThatDiesPrintsNothingAndTheWholeJobWaits) {
  // Three pages behind enough comment lines that the job is still being
  // sent while Ghostscript holds.
  const std::string data = ThreePages("", "%%Pages: 3\n" + std::string(2 << 20, '%') + "\n");
  std::string booked;
  for (const int signal : {SIGKILL, SIGTERM}) {
    SCOPED_TRACE(strsignal(signal));
    HeldGhostscript gs(root / ("held-gs-" + std::to_string(signal)));
    const pid_t spool = StartSpool({"print", "-p", "Tovik Sparlo", "-d", "doc",
                                    testing_support::WriteFile(root / "work/doc", data)},
                                   "print.out");
    ASSERT_TRUE(gs.Wait());
    const pid_t processor = gs.Processor(), ghostscript = gs.Ghostscript();
    ASSERT_EQ(::kill(spool, signal), 0);
    EXPECT_EQ(WaitForSpool(spool), -1);  // killed
    EXPECT_TRUE(WaitUntilGone(processor));
    EXPECT_TRUE(WaitUntilGone(ghostscript));
    gs.Release();
    EXPECT_TRUE(Printed().empty());
    EXPECT_EQ(BookedPages(), booked);
    const std::string job = OnlyJob();
    EXPECT_NE(job.find("\terror\t" + std::to_string(data.size()) + " bytes"), std::string::npos) << job;

    const Outcome restarted = Spool({"restart", job.substr(0, job.find('\t'))});
    EXPECT_EQ(restarted.status, 0) << restarted.output;
    ASSERT_EQ(Printed().size(), 1u);
    EXPECT_EQ(PdfPages(Printed()[0]), 3);
    EXPECT_EQ(BookedPages(), booked += "3\n");
    EXPECT_TRUE(Jobs().empty());
    fs::remove(Printed()[0]);
  }
}

// A job that takes longer than the port's delay (at least 15 seconds) is a
// printed job: the program's exit decides, once it has ended.
TEST_F(JobWholeTest, AJobLongerThanThePortsDelayIsPrintedOnce) {
  testing_support::SetRegistryNumber(HKEY_LOCAL_MACHINE, kPortKey, "Delay", 15);
  GhostscriptRunsFirst("sleep 16");
  const Outcome o = Print(kPage);
  EXPECT_EQ(o.status, 0) << o.output;
  EXPECT_NE(o.output.find("Job " + o.job + " printed on Tovik Sparlo."), std::string::npos) << o.output;
  EXPECT_EQ(Printed().size(), 1u);
  EXPECT_EQ(BookedPages(), "1\n");
  EXPECT_TRUE(Jobs().empty());
}

// A job that never ends is stopped at the machine's job-time limit and
// waits in error; nothing of it runs on.
TEST_F(JobWholeTest, AJobThatNeverEndsIsStoppedAtTheJobTimeLimit) {
  testing_support::SetRegistryNumber(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tovik\\Platform", "MaxJobTime", 2);
  ExpectStoppedAtALimit("%!PS\n{1 pop} loop\n",
                        "The job ran longer than the job-time limit of 2 seconds and was stopped.");
}

// A document that takes ever more memory (an array that grows for ever) is
// stopped once Ghostscript holds more than the machine's job-memory limit:
// the job waits in error saying so, nothing of it runs on, nothing is
// printed or booked. A page prints under the same limit. (The job-time
// limit only bounds the test where nothing bounds the memory.)
TEST_F(JobWholeTest, ADocumentThatTakesEverMoreMemoryIsStoppedAtTheJobMemoryLimit) {
  testing_support::SetRegistryNumber(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tovik\\Platform", "MaxJobMemory", 200);
  testing_support::SetRegistryNumber(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tovik\\Platform", "MaxJobTime", 120);
  ExpectStoppedAtALimit("%!PS\n/a null def { /a [ a 65536 array ] def } loop\n",
                        "The job needed more memory than the job-memory limit of 200 MB and was stopped.");
  const Outcome page = Print(kPage);
  EXPECT_EQ(page.status, 0) << page.output;
  EXPECT_EQ(Printed().size(), 1u);
  EXPECT_EQ(BookedPages(), "1\n");
}

// A cancel ends a job whose program is alive but no longer reads the job
// (here the processor waits on its per-job dialog): the job leaves at once,
// not when the program ends by itself.
TEST_F(JobWholeTest, ACancelEndsAJobWhoseProgramNoLongerReadsIt) {
  const std::string started = root / "dialog-started", hold = root / "dialog-hold";
  ASSERT_EQ(::mkfifo(started.c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(hold.c_str(), 0600), 0);
  const int startedFd = ::open(started.c_str(), O_RDWR | O_CLOEXEC);
  const std::string dialog =
      testing_support::WriteFile(root / "Program Files/Tovik Sparlo/Sparlo",
                                 "#!/bin/sh\necho started > '" + started + "'\nread -r line < '" + hold + "'\n");
  fs::permissions(dialog, fs::perms::owner_all);
  testing_support::SetRegistryNumber(HKEY_CURRENT_USER, kSettingsKey, "ShowDialog", 1);

  const pid_t spool = StartSpool({"print", "-p", "Tovik Sparlo", "-d", "doc",
                                  testing_support::WriteFile(root / "work/doc", ThreePages("", std::string(2 << 20, '%') + "\n"))},
                                 "print.out");
  pollfd wait{startedFd, POLLIN, 0};
  ASSERT_EQ(::poll(&wait, 1, testing_support::kPatienceMilliseconds), 1);
  const std::string job = OnlyJob();
  EXPECT_EQ(Spool({"cancel", job.substr(0, job.find('\t'))}).status, 0);
  const int status = WaitForSpool(spool);
  const int holder = ::open(hold.c_str(), O_RDWR | O_CLOEXEC);  // the dialog may end now
  ::close(holder);
  ::close(startedFd);
  EXPECT_EQ(status, 2) << testing_support::ReadFile(root / "print.out");
  EXPECT_NE(testing_support::ReadFile(root / "print.out").find("was cancelled."), std::string::npos);
  EXPECT_TRUE(Jobs().empty());
  EXPECT_TRUE(Printed().empty());
}

// Two restarts of one job at once: one prints it, the other says it is
// already printing.
TEST_F(JobWholeTest, OfTwoRestartsAtOnceOnePrintsAndTheOtherSaysTheJobIsPrinting) {
  SetSetting("TargetPrinterName", "Nowhere");
  const Outcome failed = Print(kPage);
  ASSERT_EQ(failed.status, 1) << failed.output;
  SetSetting("TargetPrinterName", "Sparlo PDF");

  HeldGhostscript gs(root / "held-gs");
  const pid_t first = StartSpool({"restart", failed.job}, "first.out");
  ASSERT_TRUE(gs.Wait());
  const Outcome second = Spool({"restart", failed.job});
  gs.Release();
  EXPECT_EQ(WaitForSpool(first), 0) << testing_support::ReadFile(root / "first.out");
  EXPECT_EQ(second.status, 1) << second.output;
  EXPECT_NE(second.output.find("spool: job " + failed.job + " is already printing.\n"), std::string::npos)
      << second.output;
  EXPECT_EQ(second.output.find("printed"), std::string::npos) << second.output;
  EXPECT_EQ(Printed().size(), 1u);
  EXPECT_EQ(BookedPages(), "1\n");
  EXPECT_TRUE(Jobs().empty());
}

}  // namespace
