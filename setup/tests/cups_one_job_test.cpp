// A CUPS job of the queue Tovik_Sparlo and the job it hands its document to
// at the target queue are one job: whatever is cancelled, killed or
// restarted, and at whatever moment, the job ends completed with its pages
// printed once, or cancelled or aborted with nothing printed. The target's
// device holds each job it receives until the test lets it go on, so that
// the test acts while the document is at the target; the test counts the
// pages that arrive and the rows booked.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "cups_road.h"
#include "platform/cups/queues.h"
#include "platform/process.h"

namespace {

using namespace cups_road_tests;
using platform::cups::FollowJob;
using platform::cups::JobEnd;

constexpr const char* kQueue = "Tovik_Sparlo";
constexpr int kPages = 3;

class OneJob : public CupsRoad {
 protected:
  void SetUp() override {
    CupsRoad::SetUp();
    // A job run again (restarted, or by a restarted scheduler) is not one the
    // scheduler authenticated anew: the port runs such jobs as the print
    // service account, as it runs root's.
    testing_support::SetRegistryNumber(win::HKEY_LOCAL_MACHINE,
                                       "SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Hesk Port\\Ports\\PPT1:",
                                       "RunAsUser", 0);
    Set("AdvUsageStat", 1);  // a row for each page too
    cups.HoldCaptures(kTarget);
    document = Document("three.ps", ThreePages());
  }

  static std::string ThreePages() {
    std::string pages = "%!PS\n<< /PageSize [612 792] >> setpagedevice\n";
    for (int i = 0; i < kPages; ++i) pages += "0 setgray 100 100 moveto 200 0 rlineto 0 300 rlineto -200 0 rlineto fill showpage\n";
    return pages;
  }

  // Pages that arrived at the target, over all its jobs.
  int TargetPages() {
    int pages = 0;
    for (const auto& [id, job] : cups.CapturedJobs(kTarget))
      for (std::size_t at = 0; (at = job.document.find("\n%%Page: ", at)) != std::string::npos; ++at) ++pages;
    return pages;
  }
  // Jobs and page rows booked: "jobs pages rows".
  std::string BookedRows() {
    const std::string file = setup_tests::CommonDocumentsFolder() + "Sparlo.sdf";
    return setup_tests::Rows(file, "select count(*), coalesce(sum(NumOfPages), 0) from UsageHistory") +
           setup_tests::Rows(file, "select count(*) from UsageDetails");
  }
  static std::string Booked(int jobs) {
    return std::to_string(jobs) + "|" + std::to_string(jobs * kPages) + "\n" + std::to_string(jobs * kPages) + "\n";
  }

  // The id of a process of this machine root that runs `program`; 0 when none does.
  static pid_t ProcessRunning(const std::string& program) {
    pid_t found = 0;
    win::HANDLE snapshot = win::CreateToolhelp32Snapshot(win::TH32CS_SNAPPROCESS, 0);
    win::PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (win::BOOL more = win::Process32First(snapshot, &entry); more; more = win::Process32Next(snapshot, &entry))
      if (fs::path(entry.szExeFile).filename() == program) found = static_cast<pid_t>(entry.th32ProcessID);
    win::CloseHandle(snapshot);
    return found;
  }
  // Waits until no process of this machine root is left (a bound is only a
  // safety net).
  void WaitForTheJobsProcesses() {
    for (const auto& [pid, process] : OurProcesses(cups.Pid())) {
      EXPECT_EQ(win::WaitForSingleObject(process, 120000), win::WAIT_OBJECT_0) << pid;
      win::CloseHandle(process);
    }
  }
  // `lp -H restart` by the job's user, on the local socket as Lp sends jobs.
  void Restart(int id) {
    const std::string out = root / "restart.out";
    EXPECT_EQ(RunProgram({"lp", "-h", cups.Socket(), "-i", std::to_string(id), "-H", "restart"}, "", out, true), 0)
        << ReadFile(out);
  }

  std::string document;
};

// A cancel of the job while its document is at the target cancels the
// target's job: nothing arrives, nothing is booked. Restarted, the job
// prints once.
TEST_F(OneJob, ACancelWhileTheTargetPrintsCancelsTheTargetsJobAndARestartPrintsOnce) {
  const int id = Lp(document, {"-t", "Cancelled"});
  const int target = cups.HeldJob(kTarget);
  platform::cups::CancelJob(id);
  EXPECT_EQ(FollowJob(id).end, JobEnd::Cancelled);
  EXPECT_EQ(FollowJob(target).end, JobEnd::Cancelled);
  WaitForTheJobsProcesses();
  EXPECT_EQ(TargetPages(), 0);
  EXPECT_EQ(BookedRows(), Booked(0));

  Restart(id);
  const int again = cups.HeldJob(kTarget);
  EXPECT_NE(again, target);
  cups.Release(kTarget);
  EXPECT_EQ(FollowJob(id).end, JobEnd::Completed);
  WaitForTheJobsProcesses();
  EXPECT_EQ(TargetPages(), kPages);
  EXPECT_EQ(BookedRows(), Booked(1));
}

// The queue removed while the document is at the target: the target's job
// is cancelled with it.
TEST_F(OneJob, TheQueueRemovedWhileTheTargetPrintsCancelsTheTargetsJob) {
  Lp(document, {"-t", "Removed"});
  const int target = cups.HeldJob(kTarget);
  platform::cups::DeleteQueue(kQueue);
  EXPECT_EQ(FollowJob(target).end, JobEnd::Cancelled);
  WaitForTheJobsProcesses();
  EXPECT_EQ(TargetPages(), 0);
  EXPECT_EQ(BookedRows(), Booked(0));
}

// The job program or the processor killed once the document is at the
// target: the job follows the target's job to its end and completes, and a
// restart of the completed job prints nothing more.
TEST_F(OneJob, AProgramKilledAfterTheHandOverLeavesOnePrintAndARestartNoSecond) {
  int printed = 0;
  for (const char* victim : {"tovik-sparlo-job", "PelnorRun"}) {
    SCOPED_TRACE(victim);
    const int id = Lp(document, {"-t", victim});
    cups.HeldJob(kTarget);
    const pid_t pid = ProcessRunning(victim);
    ASSERT_GT(pid, 1);
    ::kill(pid, SIGKILL);  // never 0 or -1: a group or everything
    cups.Release(kTarget);
    const platform::cups::JobOutcome outcome = FollowJob(id);
    EXPECT_EQ(outcome.end, JobEnd::Completed) << outcome.message;
    WaitForTheJobsProcesses();
    EXPECT_EQ(TargetPages(), ++printed * kPages);

    Restart(id);
    EXPECT_EQ(FollowJob(id).end, JobEnd::Completed);
    WaitForTheJobsProcesses();
    EXPECT_EQ(TargetPages(), printed * kPages);
  }
}

// The scheduler stopped and started while the document is at the target:
// it runs both jobs again, and the document prints once.
TEST_F(OneJob, ASchedulerRestartWhileTheTargetPrintsPrintsOnce) {
  const int id = Lp(document, {"-t", "Restarted"});
  cups.HeldJob(kTarget);
  cups.Restart();
  cups.HeldJob(kTarget);
  cups.Release(kTarget);
  EXPECT_EQ(FollowJob(id).end, JobEnd::Completed);
  WaitForTheJobsProcesses();
  EXPECT_EQ(TargetPages(), kPages);
  EXPECT_EQ(BookedRows(), Booked(1));
}

}  // namespace
