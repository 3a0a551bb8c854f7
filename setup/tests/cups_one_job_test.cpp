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
#include "small_disk.h"
#include "testing/talking_program.h"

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
    Set("AdvUsageStat", 1);  // a row for each page too
    cups.HoldCaptures(kTarget);
    document = Document("three.ps", ThreePages());
  }

  static std::string ThreePages() {
    std::string pages = "%!PS\n<< /PageSize [612 792] >> setpagedevice\n";
    for (int i = 0; i < kPages; ++i)
      pages += "0 setgray 100 100 moveto 200 0 rlineto 0 300 rlineto -200 0 rlineto fill showpage\n";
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
  // Waits until no process of this machine root is left but `besides` (a
  // bound is only a safety net).
  void WaitForTheJobsProcesses(pid_t besides = 0) {
    for (const auto& [pid, process] : OurProcesses(cups.Pid())) {
      if (pid != static_cast<win::DWORD>(besides)) {
        EXPECT_EQ(win::WaitForSingleObject(process, 120000), win::WAIT_OBJECT_0) << pid;
      }
      win::CloseHandle(process);
    }
  }
  // `lp -H restart` by the job's user, on the local socket as Lp sends jobs.
  // One more job that prints whole.
  void PrintOneMore(pid_t besides = 0) {
    const int id = Lp(document, {"-t", "One more"});
    cups.HeldJob(kTarget);
    cups.Release(kTarget);
    EXPECT_EQ(FollowJob(id).end, JobEnd::Completed);
    WaitForTheJobsProcesses(besides);
  }
  std::string UserLog() {
    return ReadFile(root / ("Users/" + jobUser + "/AppData/Roaming/Ulmer/Sparlo/Sparlo.log"));
  }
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
// target: the job follows the target's job to its end and completes, its
// booking (kept before the document went) is written with the next job, and
// a restart of the completed job prints and books nothing more.
TEST_F(OneJob, AProgramKilledAfterTheHandOverLeavesOnePrintBookedOnce) {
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
  PrintOneMore();
  EXPECT_EQ(TargetPages(), 3 * kPages);
  EXPECT_EQ(BookedRows(), Booked(3));
}

// The statistics database held busy by another program for longer than a
// job waits for it: the printed job's booking is kept, and written once with
// the next job. A cancel that comes once the document printed is too late:
// the job counts as printed.
TEST_F(OneJob, ABookingTheBusyDatabaseRefusesIsKeptAndWrittenOnceLater) {
  const std::string database = setup_tests::CommonDocumentsFolder() + "Sparlo.sdf";
  const auto owner = platform::LookUpAccount(rootOwner.c_str());
  ASSERT_TRUE(owner);
  const bool self = owner->uid == ::geteuid();
  testing_support::TalkingProgram holder(
      {BinPath("shared_state_holder"), "HKCU", "SOFTWARE\\Ulmer\\Busy", database, "4rTq8Wn",
       BinPath("libPelnorLib.so")},
      self ? nullptr : &*owner,
      {"SPARLO_ROOT=" + root.Path(), "SPARLO_USER=" + jobUser, "HOME=/", "PATH=/usr/bin:/bin"});
  ASSERT_EQ(holder.Ask("hold"), "ok");
  const int id = Lp(document, {"-t", "Busy"});
  const int target = cups.HeldJob(kTarget);
  cups.Release(kTarget);
  EXPECT_EQ(FollowJob(target).end, JobEnd::Completed);
  platform::cups::CancelJob(id);
  WaitForTheJobsProcesses(holder.Pid());
  EXPECT_EQ(TargetPages(), kPages);
  EXPECT_EQ(BookedRows(), Booked(0));
  EXPECT_NE(UserLog().find("The booking is kept and written with a later job."), std::string::npos) << UserLog();

  ASSERT_EQ(holder.Ask("let-go"), "ok");
  PrintOneMore(holder.Pid());
  EXPECT_EQ(TargetPages(), 2 * kPages);
  EXPECT_EQ(BookedRows(), Booked(2));
  EXPECT_EQ(holder.End(), 0);
}

// The scheduler stopped and started while the document is at the target:
// it runs both jobs again, and the document prints once. Its stop is no
// cancel: the target's job is the one it runs again, and the run that handed
// the document over books it as soon as it has printed.
TEST_F(OneJob, ASchedulerRestartWhileTheTargetPrintsPrintsOnce) {
  const int id = Lp(document, {"-t", "Restarted"});
  const int target = cups.HeldJob(kTarget);
  cups.Restart();
  EXPECT_EQ(cups.HeldJob(kTarget), target);
  cups.Release(kTarget);
  EXPECT_EQ(FollowJob(id).end, JobEnd::Completed);
  WaitForTheJobsProcesses();
  EXPECT_EQ(TargetPages(), kPages);
  EXPECT_EQ(BookedRows(), Booked(1));
}

// The disk under the statistics database full: the printed job's booking
// is kept, the log says why, and once there is room it is written whole
// with the next job, each row once.
TEST_F(OneJob, ABookingAFullDiskRefusesIsWrittenWholeOnceThereIsRoom) {
  setup_tests::SmallDisk disk(setup_tests::CommonDocumentsFolder(), 4 << 20);
  if (!disk.Mounted()) GTEST_SKIP() << "mounting a small file system needs root";
  disk.Fill();
  PrintOneMore();
  EXPECT_EQ(TargetPages(), kPages);
  EXPECT_NE(UserLog().find("There is not enough space on the disk."), std::string::npos) << UserLog();
  EXPECT_NE(UserLog().find("The booking is kept and written with a later job."), std::string::npos) << UserLog();

  disk.MakeRoom();
  PrintOneMore();
  EXPECT_EQ(TargetPages(), 2 * kPages);
  EXPECT_EQ(BookedRows(), Booked(2));
}

// The disk full while the job is rendered (under the user's temporary
// folder, where the printed document is made): the job fails saying so,
// nothing reaches the target, nothing is booked.
TEST_F(OneJob, AFullDiskWhileRenderingSaysTheDiskIsFull) {
  PrintOneMore();  // the user's folders as a job makes them
  const std::string temp = root / ("Users/" + jobUser + "/AppData/Local/Temp");
  ASSERT_TRUE(fs::is_directory(temp));
  setup_tests::SmallDisk disk(temp, 1 << 20);
  if (!disk.Mounted()) GTEST_SKIP() << "mounting a small file system needs root";
  disk.Fill();
  const platform::cups::JobOutcome outcome = FollowJob(Lp(document, {"-t", "Full"}));
  EXPECT_EQ(outcome.end, JobEnd::Aborted);
  EXPECT_EQ(outcome.message,
            "The document for the target printer Capture cannot be made: There is not enough space on the disk.");
  WaitForTheJobsProcesses();
  EXPECT_EQ(TargetPages(), kPages);
  EXPECT_EQ(BookedRows(), Booked(1));
}

}  // namespace
