// A CUPS job of the queue Tovik_Sparlo and the job it hands its document to
// at the target queue are one job: whatever is cancelled, killed or
// restarted, and at whatever moment, the job ends completed with its pages
// printed once, or cancelled or aborted with nothing printed. The target's
// device holds each job it receives until the test lets it go on, so that
// the test acts while the document is at the target; the test counts the
// pages that arrive and the rows booked.
#include <gtest/gtest.h>
#include <cups/cups.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cups_road.h"
#include "platform/cups/queues.h"
#include "platform/file.h"
#include "platform/process.h"
#include "small_disk.h"
#include "testing/patience.h"
#include "testing/recording_opener.h"
#include "testing/talking_program.h"

namespace {

using namespace cups_road_tests;
using platform::cups::FollowJob;
using platform::cups::JobEnd;
using testing_support::WaitUntil;

constexpr const char* kQueue = "Tovik_Sparlo";
constexpr int kPages = 3;

// Events of a folder's files from its making on.
class FolderEvents {
 public:
  FolderEvents(const fs::path& folder, uint32_t mask) : watch_(::inotify_init1(IN_CLOEXEC)) {
    if (watch_ >= 0 && ::inotify_add_watch(watch_, folder.c_str(), mask) < 0) {
      ::close(watch_);
      watch_ = -1;
    }
  }
  ~FolderEvents() {
    if (watch_ >= 0) ::close(watch_);
  }
  FolderEvents(const FolderEvents&) = delete;
  FolderEvents& operator=(const FolderEvents&) = delete;
  // Waits until files whose names `match` have had `times` events; false
  // when they have not (the patience without an event is a safety net).
  template <class Match>
  bool Seen(int times, Match&& match) {
    int seen = 0;
    while (watch_ >= 0 && seen < times) {
      pollfd wait{watch_, POLLIN, 0};
      if (::poll(&wait, 1, testing_support::kPatienceMilliseconds) != 1) break;
      alignas(inotify_event) char events[4096];
      const ssize_t got = ::read(watch_, events, sizeof events);
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(events + at);
        seen += match(std::string(event->len > 0 ? event->name : ""));
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return seen >= times;
  }

 private:
  int watch_;
};

class OneJob : public CupsRoad {
 protected:
  void KillTheBackendWhileTheJobRenders();
  void RenderLongBesideAnotherJob();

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

  // The id of a process of this machine root that runs `program` for a job;
  // 0 when none does. The user's follower of hand-overs (the job program
  // with "--follow", which may have started already) is no job's: it counts
  // only with `follower`.
  static pid_t ProcessRunning(const std::string& program, bool follower = false) {
    pid_t found = 0;
    win::HANDLE snapshot = win::CreateToolhelp32Snapshot(win::TH32CS_SNAPPROCESS, 0);
    win::PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (win::BOOL more = win::Process32First(snapshot, &entry); more; more = win::Process32Next(snapshot, &entry))
      if (fs::path(entry.szExeFile).filename() == program &&
          (follower ||
           ReadFile("/proc/" + std::to_string(entry.th32ProcessID) + "/cmdline").find("--follow") == std::string::npos))
        found = static_cast<pid_t>(entry.th32ProcessID);
    win::CloseHandle(snapshot);
    return found;
  }
  // Waits until the queue has a job that has not ended (a bound is only a
  // safety net).
  static void WaitForAJobAt(const char* queue) {
    WaitUntil([&] { return JobsAt(queue) > 0; }, std::chrono::milliseconds(1));
  }
  // The jobs of a queue that have not ended.
  static int JobsAt(const char* queue) {
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue, 0, CUPS_WHICHJOBS_ACTIVE);
    cupsFreeJobs(count, jobs);
    return count;
  }
  // How a job ended, as FollowJob says, but an aborted job is kept to be
  // restarted (the scheduler's state polled; the patience is a safety net).
  static platform::cups::JobOutcome Ended(int id) {
    platform::cups::JobStatus status;
    if (!WaitUntil([&] { return (status = platform::cups::LookAtJob(id)).stage == platform::cups::JobStage::Ended; }))
      return {};
    return status.outcome;
  }
  // Whether a job is held (within the patience, a safety net).
  static bool HeldSoon(int id) {
    return WaitUntil([&] { return platform::cups::LookAtJob(id).stage == platform::cups::JobStage::Held; });
  }
  // The id of a process the scheduler started that runs `program`; 0 when none does.
  pid_t ChildOfScheduler(const std::string& program) {
    for (const auto& entry : fs::directory_iterator("/proc")) {
      std::ifstream stat(entry.path() / "stat");
      std::string line;
      if (!std::getline(stat, line) || line.find("(" + program + ")") == std::string::npos) continue;
      std::istringstream rest(line.substr(line.rfind(')') + 2));
      char state = 0;
      pid_t parent = 0;
      if (rest >> state >> parent && parent == cups.Pid()) return std::stoi(entry.path().filename());
    }
    return 0;
  }
  void WaitForTheJobsProcesses(pid_t besides = 0) { setup_tests::WaitForTheJobsProcesses(cups.Pid(), besides); }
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
  // Bookings kept until their job printed, not written yet (a written one goes).
  int WaitingBookings() {
    const fs::path bookings = root / ("Users/" + jobUser + "/AppData/Roaming/Ulmer/Sparlo/Bookings");
    int waiting = 0;
    if (fs::is_directory(bookings))
      for (const auto& entry : fs::directory_iterator(bookings)) waiting += entry.path().extension() == ".booking";
    return waiting;
  }
  // Waits until the record of the hand-over of the CUPS job `id` has been
  // read `times` times from now: each look of the user's follower of
  // hand-overs at it reads it twice. False when it was not (the patience
  // without a read is a safety net).
  bool RecordRead(int id, int times) {
    const std::string key = std::to_string(id) + "-";
    return FolderEvents(root / ("Users/" + jobUser + "/AppData/Local/Print Service Jobs"), IN_OPEN)
        .Seen(times, [&](const std::string& name) {
          return name.rfind(key, 0) == 0 && name.find('.') == std::string::npos;  // not its ".new"
        });
  }
  // Stops a process while it sleeps (between its looks), so that it holds
  // no lock; false when it could not be caught asleep.
  static bool StopAsleep(pid_t pid) {
    const std::string proc = "/proc/" + std::to_string(pid);
    auto asleep = [&] {
      const long call = std::atol(ReadFile(proc + "/syscall").c_str());
      return call == SYS_clock_nanosleep || call == SYS_nanosleep;
    };
    if (!WaitUntil(asleep, std::chrono::milliseconds(1))) return false;
    ::kill(pid, SIGSTOP);
    return WaitUntil([&] { return ReadFile(proc + "/stat").find(") T ") != std::string::npos; },
                     std::chrono::milliseconds(1));
  }
  void Restart(int id) {
    const std::string out = root / "restart.out";
    EXPECT_EQ(RunProgram({"lp", "-h", cups.Socket(), "-i", std::to_string(id), "-H", "restart"}, "", out, true), 0)
        << ReadFile(out);
  }

  std::string document;
};

// The same road for a user with an account of their own ("nobody" under a
// root scheduler), whose job's program acts on its job in the queue as its
// owner (lets the queue go, releases or cancels it there), which the queue's
// policy lets nobody else but its administrators do.
class OneJobOfAUser : public OneJob {
 protected:
  OneJobOfAUser() {
    if (::geteuid() == 0) jobUser = rootOwner = "nobody";
  }
};

// The job ends once its document is handed over: it says where it went,
// and holds nobody in the queue while the target prints. A cancel of the
// target's job then drops its booking (the log says why); the job run again
// prints once.
TEST_F(OneJob, TheJobEndsAtTheHandOverAndACancelOfTheTargetsJobDropsItsBooking) {
  const int id = Lp(document, {"-t", "Cancelled"});
  const int target = cups.HeldJob(kTarget);
  EXPECT_EQ(FollowJob(id).end, JobEnd::Completed);
  EXPECT_NE(UserLog().find("Job " + std::to_string(id) + " of the print service: handed over to Capture as job " +
                           std::to_string(target) + "."),
            std::string::npos)
      << UserLog();
  platform::cups::CancelJob(target);
  EXPECT_EQ(FollowJob(target).end, JobEnd::Cancelled);
  WaitForTheJobsProcesses();
  EXPECT_EQ(TargetPages(), 0);
  EXPECT_EQ(BookedRows(), Booked(0));
  EXPECT_NE(UserLog().find("Job " + std::to_string(target) + " on Capture did not print"), std::string::npos)
      << UserLog();

  Restart(id);
  const int again = cups.HeldJob(kTarget);
  EXPECT_NE(again, target);
  cups.Release(kTarget);
  EXPECT_EQ(FollowJob(id).end, JobEnd::Completed);
  WaitForTheJobsProcesses();
  EXPECT_EQ(TargetPages(), kPages);
  EXPECT_EQ(BookedRows(), Booked(1));
}

// The job cancelled in CUPS while its document is handed over (its job is
// made at the target, not let go yet): nothing of it prints or is booked,
// and nothing is left at the target. Root's job runs as the print service
// account, which makes the target's job in root's name, and cancels it
// there as any other user's, under the target's stock policy.
TEST_F(OneJob, ACancelDuringTheHandOverLeavesNothingAtTheTarget) {
  const int id = Lp(document, {"-t", "Cancelled at the hand-over"});
  WaitForAJobAt(kTarget);
  const pid_t program = ProcessRunning("tovik-sparlo-job");
  ASSERT_GT(program, 1);  // never 0 or -1: a group or everything
  ::kill(program, SIGSTOP);
  platform::cups::CancelJob(id);
  ::kill(program, SIGCONT);
  EXPECT_EQ(Ended(id).end, JobEnd::Cancelled);
  // Its job there ends cancelled too, at its device or before.
  EXPECT_TRUE(WaitUntil([&] { return JobsAt(kTarget) == 0; }));
  WaitForTheJobsProcesses();
  EXPECT_EQ(TargetPages(), 0);
  EXPECT_EQ(BookedRows(), Booked(0));
}

// The print service frozen (its scheduler stopped by SIGSTOP: it takes
// connections and answers nothing) while the document renders, for longer
// than the wait for it (two seconds here): the job fails once the wait is
// over, saying that the print service could not be reached, and, once the
// scheduler runs again, ends aborted so; nothing reached the target.
TEST_F(OneJob, APrintServiceFrozenLongerThanTheWaitFailsTheJobSayingItCouldNotBeReached) {
  testing_support::SetRegistryNumber(win::HKEY_LOCAL_MACHINE, "SOFTWARE\\Tovik\\Platform", "PrintServiceWaitTime", 2);
  if (::geteuid() == 0) HandOver(root.Path(), rootOwner);
  const int id = Lp(document, {"-t", "Frozen"});
  ASSERT_TRUE(WaitUntil([&] { return ProcessRunning("PelnorRun") > 1; }, std::chrono::milliseconds(1)));
  ASSERT_GT(cups.Pid(), 1);
  ::kill(cups.Pid(), SIGSTOP);
  const bool gaveUp = WaitUntil([&] { return ProcessRunning("tovik-sparlo-job") == 0; });
  ::kill(cups.Pid(), SIGCONT);
  EXPECT_TRUE(gaveUp);
  const platform::cups::JobOutcome outcome = Ended(id);
  EXPECT_EQ(outcome.end, JobEnd::Aborted);
  EXPECT_NE(outcome.message.find("the print service could not be reached"), std::string::npos) << outcome.message;
  EXPECT_NE(UserLog().find("the print service could not be reached."), std::string::npos) << UserLog();
  WaitForTheJobsProcesses();
  EXPECT_EQ(JobsAt(kTarget), 0);
  EXPECT_EQ(TargetPages(), 0);
  EXPECT_EQ(BookedRows(), Booked(0));
}

// A target that refuses the document (the print service takes no request
// as large as it) fails the job at once, saying so in the print service's
// words: it is never sent again, and nothing of it is left at the target.
TEST_F(OneJob, ATargetThatRefusesTheDocumentFailsTheJobAtOnceWithItsReason) {
  testing_support::SetRegistryNumber(win::HKEY_LOCAL_MACHINE, "SOFTWARE\\Tovik\\Platform", "PrintServiceWaitTime", 3);
  if (::geteuid() == 0) HandOver(root.Path(), rootOwner);
  cups.LimitRequests("4k");  // the queue takes the document's PostScript, not its PDF for the target
  const platform::cups::JobOutcome outcome = FollowJob(Lp(document, {"-t", "Too large"}));
  EXPECT_EQ(outcome.end, JobEnd::Aborted);
  EXPECT_NE(outcome.message.find("the print service answered \"Request Entity Too Large\""), std::string::npos)
      << outcome.message;
  WaitForTheJobsProcesses();
  EXPECT_NE(UserLog().find("The target printer Capture refused the document: the print service answered \"Request "
                           "Entity Too Large\""),
            std::string::npos)
      << UserLog();
  const std::string log = cups.JobLog(), made = "Queued on \"Capture\"";
  EXPECT_EQ(log.find(made), log.rfind(made)) << log;  // one job made there
  EXPECT_EQ(JobsAt(kTarget), 0);
  EXPECT_EQ(TargetPages(), 0);
  EXPECT_EQ(BookedRows(), Booked(0));
}

// The queue removed once the document was handed over: the target's job
// prints, and is booked.
TEST_F(OneJob, TheQueueRemovedAfterTheHandOverLeavesTheTargetsJobToPrint) {
  Lp(document, {"-t", "Removed"});
  const int target = cups.HeldJob(kTarget);
  cups.DeleteQueue(kQueue);
  cups.Release(kTarget);
  EXPECT_EQ(FollowJob(target).end, JobEnd::Completed);
  WaitForTheJobsProcesses();
  EXPECT_EQ(TargetPages(), kPages);
  EXPECT_EQ(BookedRows(), Booked(1));
}

// The job program or the processor killed on its way, at the moment the
// target's job exists (before or after its document went, or it was let
// go): nothing of it stays behind at the target, the document prints once
// (at once, or when the job runs again) and is booked once, as soon as it
// printed, without waiting for a later job.
TEST_F(OneJob, AProgramKilledDuringTheHandOverLeavesNothingBehindAndPrintsOnceBookedAtOnce) {
  int printed = 0;
  for (const char* victim : {"tovik-sparlo-job", "PelnorRun"}) {
    SCOPED_TRACE(victim);
    const int id = Lp(document, {"-t", victim});
    WaitForAJobAt(kTarget);
    if (const pid_t pid = ProcessRunning(victim); pid > 1) {
      ::kill(pid, SIGSTOP);  // never 0 or -1: a group or everything
      ::kill(pid, SIGKILL);
    }
    platform::cups::JobOutcome outcome = Ended(id);
    if (outcome.end != JobEnd::Completed) {
      EXPECT_EQ(outcome.end, JobEnd::Aborted) << outcome.message;
      Restart(id);
      outcome = Ended(id);
    }
    EXPECT_EQ(outcome.end, JobEnd::Completed) << outcome.message;
    cups.HeldJob(kTarget);
    cups.Release(kTarget);
    WaitForTheJobsProcesses();
    EXPECT_EQ(TargetPages(), ++printed * kPages);
    EXPECT_EQ(BookedRows(), Booked(printed));
    EXPECT_EQ(JobsAt(kTarget), 0);

    Restart(id);
    EXPECT_EQ(Ended(id).end, JobEnd::Completed);
    WaitForTheJobsProcesses();
    EXPECT_EQ(TargetPages(), printed * kPages);
  }
  EXPECT_EQ(BookedRows(), Booked(2));
}

// The statistics database held busy by another program for longer than a
// job waits for it: the printed job's booking is kept, and written once with
// the next job.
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
  EXPECT_EQ(FollowJob(id).end, JobEnd::Completed);
  EXPECT_EQ(FollowJob(target).end, JobEnd::Completed);
  WaitForTheJobsProcesses(holder.Pid());
  EXPECT_EQ(TargetPages(), kPages);
  EXPECT_EQ(BookedRows(), Booked(0));
  EXPECT_NE(UserLog().find("The booking is kept and written with a later job."), std::string::npos) << UserLog();
  // The kept booking says when its job printed: a known time, long ago.
  const std::string bookings = root / ("Users/" + jobUser + "/AppData/Roaming/Ulmer/Sparlo/Bookings");
  std::vector<fs::path> kept;
  for (const auto& entry : fs::directory_iterator(bookings))
    if (entry.path().extension() == ".booking") kept.push_back(entry.path());
  ASSERT_EQ(kept.size(), 1u);
  std::string text = ReadFile(kept[0]);
  const std::size_t time = text.find("\ntime ");
  ASSERT_NE(time, std::string::npos) << text;
  std::ofstream(kept[0], std::ios::in | std::ios::out) << text.replace(time, 16, "\ntime 0981173106");

  ASSERT_EQ(holder.Ask("let-go"), "ok");
  PrintOneMore(holder.Pid());
  EXPECT_EQ(TargetPages(), 2 * kPages);
  EXPECT_EQ(BookedRows(), Booked(2));
  // Written with the later job (before that job's own, which waits for its
  // document to print), it is booked at the time its job printed.
  EXPECT_EQ(setup_tests::Rows(database, "select JobID, strftime('%Y', PrintTime) = '2001' from UsageHistory "
                                        "order by JobID"),
            "1|1\n2|0\n");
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

// The scheduler gone after the hand-over, while the target's job prints:
// the user's follower of hand-overs keeps the booking while it cannot ask,
// and once the scheduler is back (it runs the target's job again) the job
// is booked once, by the same follower or, when that one has ended
// meanwhile (killed here, as after giving up), by the follower of the
// user's next job.
TEST_F(OneJob, AFollowerKeepsTheBookingWhileTheSchedulerIsAwayAndBooksItOnceWhenItIsBack) {
  int printed = 0;
  for (const bool followerEnds : {false, true}) {
    SCOPED_TRACE(followerEnds ? "the follower ends meanwhile" : "the same follower");
    const int id = Lp(document, {"-t", "Away"});
    const int target = cups.HeldJob(kTarget);
    EXPECT_EQ(FollowJob(id).end, JobEnd::Completed);
    cups.Shutdown();
    // Two looks since: it went on after one that failed.
    ASSERT_TRUE(RecordRead(id, 6)) << UserLog() << cups.ErrorLog();
    if (followerEnds) {
      const pid_t follower = ProcessRunning("tovik-sparlo-job", true);
      ASSERT_GT(follower, 1);  // never 0 or -1: a group or everything
      ::kill(follower, SIGKILL);
      WaitForTheJobsProcesses();
    }
    EXPECT_EQ(BookedRows(), Booked(printed));
    EXPECT_EQ(WaitingBookings(), 1);

    cups.StartAgain();
    EXPECT_EQ(cups.HeldJob(kTarget), target);
    cups.Release(kTarget);
    EXPECT_EQ(FollowJob(target).end, JobEnd::Completed);
    WaitForTheJobsProcesses();
    EXPECT_EQ(TargetPages(), ++printed * kPages);
    if (followerEnds) {
      EXPECT_EQ(BookedRows(), Booked(printed - 1));
      PrintOneMore();
      ++printed;
    }
    EXPECT_EQ(BookedRows(), Booked(printed));
    EXPECT_EQ(WaitingBookings(), 0);
  }
  EXPECT_EQ(TargetPages(), 3 * kPages);
}

// A run of the job still holds its booking when the user's follower finds
// the target's job ended (the run looked while it was printing, and left
// the booking to a follower, whose start found this one at work): the
// follower waits for the run to let it go and writes it then.
TEST_F(OneJob, AFollowerWritesABookingThatARunHeldWhenTheTargetEnded) {
  const int id = Lp(document, {"-t", "Held booking"});
  cups.HeldJob(kTarget);
  EXPECT_EQ(FollowJob(id).end, JobEnd::Completed);
  ASSERT_TRUE(RecordRead(id, 3));  // the follower's first look is over
  ASSERT_EQ(WaitingBookings(), 1);
  const fs::path bookings = root / ("Users/" + jobUser + "/AppData/Roaming/Ulmer/Sparlo/Bookings");
  fs::path booking;
  for (const auto& entry : fs::directory_iterator(bookings))
    if (entry.path().extension() == ".booking") booking = entry.path();
  FolderEvents closes(bookings, IN_CLOSE);
  win::HANDLE run = win::CreateFileA(booking.c_str(), win::GENERIC_READ | win::GENERIC_WRITE, 0, nullptr,
                                     win::OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(run, win::INVALID_HANDLE_VALUE);

  cups.Release(kTarget);
  // The follower has tried the booking once the target's job ended.
  EXPECT_TRUE(closes.Seen(1, [&](const std::string& name) { return name == booking.filename(); }));
  win::CloseHandle(run);
  WaitForTheJobsProcesses();
  EXPECT_EQ(TargetPages(), kPages);
  EXPECT_EQ(BookedRows(), Booked(1));
  EXPECT_EQ(WaitingBookings(), 0);
}

// Another run of the job (restarted) sees the target's job ended before the
// user's follower looks again, and the follower that run starts finds this
// one at work: this one books it.
TEST_F(OneJob, AFollowerBooksAJobThatAnotherRunOfItSawPrint) {
  const int id = Lp(document, {"-t", "Seen by another run"});
  const int target = cups.HeldJob(kTarget);
  EXPECT_EQ(FollowJob(id).end, JobEnd::Completed);
  const pid_t follower = ProcessRunning("tovik-sparlo-job", true);
  ASSERT_GT(follower, 1);  // never 0 or -1: a group or everything
  ASSERT_TRUE(StopAsleep(follower));
  cups.Release(kTarget);
  EXPECT_EQ(FollowJob(target).end, JobEnd::Completed);
  Restart(id);
  EXPECT_EQ(FollowJob(id).end, JobEnd::Completed);
  WaitForTheJobsProcesses(follower);
  EXPECT_NE(UserLog().find("printed on " + std::string(kTarget) + " as job " + std::to_string(target)),
            std::string::npos)
      << UserLog();
  ::kill(follower, SIGCONT);
  WaitForTheJobsProcesses();
  EXPECT_EQ(TargetPages(), kPages);
  EXPECT_EQ(BookedRows(), Booked(1));
  EXPECT_EQ(WaitingBookings(), 0);
}

// The disk under the statistics database full: the printed job's booking
// is kept, the log says why, and once there is room it is written whole
// with the next job, each row once.
TEST_F(OneJob, ABookingAFullDiskRefusesIsWrittenWholeOnceThereIsRoom) {
  setup_tests::SmallDisk disk(setup_tests::CommonDocumentsFolder(), 4 << 20);
  if (!disk.Mounted()) GTEST_SKIP() << "mounting a small file system needs root";
  cups.ShowMount(setup_tests::CommonDocumentsFolder());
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
  cups.ShowMount(temp);
  disk.Fill();
  const platform::cups::JobOutcome outcome = FollowJob(Lp(document, {"-t", "Full"}));
  EXPECT_EQ(outcome.end, JobEnd::Aborted);
  EXPECT_EQ(outcome.message,
            "The document for the target printer Capture cannot be made: There is not enough space on the disk.");
  WaitForTheJobsProcesses();
  EXPECT_EQ(TargetPages(), kPages);
  EXPECT_EQ(BookedRows(), Booked(1));
}

// A target printer that takes no jobs (as `cupsreject -r` makes it): the
// job fails saying so with the printer's own word, and the user's log says
// so too; nothing printed, nothing booked, no booking kept.
TEST_F(OneJob, ATargetThatRejectsJobsIsSaidSoWithItsReason) {
  cups.RejectJobs(kTarget, "toner being changed");
  const platform::cups::JobOutcome outcome = FollowJob(Lp(document, {"-t", "Rejected"}));
  EXPECT_EQ(outcome.end, JobEnd::Aborted);
  EXPECT_EQ(outcome.message, "the printer Capture does not accept jobs: toner being changed");
  WaitForTheJobsProcesses();
  EXPECT_NE(UserLog().find("The target printer Capture does not accept jobs."), std::string::npos) << UserLog();
  EXPECT_EQ(UserLog().find("refused the document"), std::string::npos) << UserLog();
  EXPECT_EQ(TargetPages(), 0);
  EXPECT_EQ(BookedRows(), Booked(0));
  EXPECT_EQ(WaitingBookings(), 0);
}

// A scheduler that crashed while the target printed forgets the target's
// job (and the job that handed it the document), and gives its id to the
// next job. The document whose device died with it never printed: it is
// never booked as the job that printed under its id, whose booking is its
// own; the log says that the first one's outcome cannot be known.
TEST_F(OneJob, AJobTheSchedulerForgotIsNeverTakenForTheNextJobThatGetsItsId) {
  cups.Restart();  // its queues written: a crash loses only the jobs
  Lp(document, {"-t", "Lost"});
  const int target = cups.HeldJob(kTarget);
  // Everything of the job dies with the scheduler, as in a power cut.
  for (const char* program : {"tovik-sparlo-job", "PelnorRun"})
    for (int i = 0; i < 10; ++i)
      if (const pid_t pid = ProcessRunning(program, true); pid > 1) ::kill(pid, SIGKILL);  // never 0 or -1
  cups.Crash(true);
  const std::string onePage = Document("one.ps", BoxPage(612, 792));
  const int next = Lp(onePage, {"-t", "Next"});
  ASSERT_EQ(cups.HeldJob(kTarget), target) << "the scheduler kept its jobs";
  cups.Release(kTarget);
  EXPECT_EQ(Ended(next).end, JobEnd::Completed);
  WaitForTheJobsProcesses();
  EXPECT_EQ(TargetPages(), 1);
  EXPECT_EQ(BookedRows(), "1|1\n1\n");
  EXPECT_NE(UserLog().find("Whether job " + std::to_string(target) + " on Capture printed is not known"),
            std::string::npos)
      << UserLog();
}

// A scheduler that crashed while its device printed the document forgets
// the target's job: the document came out, and its outcome cannot be known.
// It is not counted unprinted: the log says so, once, whatever the user
// prints next, and its booking stays unwritten in the user's folder.
TEST_F(OneJob, ATargetJobTheSchedulerForgotKeepsItsBookingWithItsOutcomeUnknown) {
  cups.Restart();  // its queues written: a crash loses only the jobs
  Lp(document, {"-t", "Forgotten"});
  const int target = cups.HeldJob(kTarget);
  cups.Crash(false);
  cups.Release(kTarget);  // the device goes on alone, and prints
  WaitUntil([&] { return cups.CapturedJobs(kTarget).count(target) > 0; }, std::chrono::milliseconds(10));
  EXPECT_EQ(TargetPages(), kPages);
  WaitForTheJobsProcesses();
  EXPECT_EQ(BookedRows(), Booked(0));
  EXPECT_NE(UserLog().find("Whether job " + std::to_string(target) + " on Capture printed is not known"),
            std::string::npos)
      << UserLog();
  const std::string bookings = root / ("Users/" + jobUser + "/AppData/Roaming/Ulmer/Sparlo/Bookings");
  int waiting = 0;
  for (const auto& entry : fs::directory_iterator(bookings)) waiting += entry.path().extension() == ".booking";
  EXPECT_EQ(waiting, 1);

  // The user's next job prints and is booked (its target's job gets the
  // forgotten one's id, under which the capture keeps a job: taken away first).
  fs::remove_all(cups.CaptureFolder(kTarget) + "/job-" + std::to_string(target));
  PrintOneMore();
  WaitUntil([&] { return BookedRows() == Booked(1); });  // the follower books it
  EXPECT_EQ(BookedRows(), Booked(1)) << UserLog();
  const std::string log = UserLog(), said = "Whether job " + std::to_string(target) + " on Capture printed is not known";
  EXPECT_EQ(log.find(said), log.rfind(said)) << log;
  EXPECT_NE(log.find("it is not booked; its booking stays in " + bookings + "/"), std::string::npos) << log;
}

// The job's backend killed while the document renders (CUPS counts a
// backend ended by a signal as done): the job ends cancelled, saying why,
// never "completed"; nothing printed, nothing booked. A user's job, and
// root's (run as the print service account, which may not cancel root's job
// in the queue: root's keeper of the run does).
void OneJob::KillTheBackendWhileTheJobRenders() {
  const int id = Lp(document, {"-t", "Backend killed"});
  pid_t processor = 0;
  WaitUntil([&] { return (processor = ProcessRunning("PelnorRun")) > 1; }, std::chrono::milliseconds(1));
  ASSERT_GT(processor, 1);
  ::kill(processor, SIGSTOP);
  const pid_t backend = ChildOfScheduler("tovik-sparlo");
  ASSERT_GT(backend, 1);
  ::kill(backend, SIGKILL);
  ::kill(processor, SIGCONT);
  const platform::cups::JobOutcome outcome = Ended(id);
  EXPECT_NE(outcome.end, JobEnd::Completed) << outcome.message;
  WaitForTheJobsProcesses();
  EXPECT_EQ(TargetPages(), 0);
  EXPECT_EQ(BookedRows(), Booked(0));
}

TEST_F(OneJobOfAUser, ABackendKilledWhileTheJobRendersNeverReportsTheJobCompleted) {
  KillTheBackendWhileTheJobRenders();
}

TEST_F(OneJob, ABackendKilledWhileRootsJobRendersNeverReportsTheJobCompleted) { KillTheBackendWhileTheJobRenders(); }

// A document that never ends (a PostScript loop) is bounded by the job-time
// limit, which says so; nothing of the job is left running.
TEST_F(OneJob, ALoopingDocumentEndsAtTheJobTimeLimitAndSaysSo) {
  testing_support::SetRegistryNumber(win::HKEY_LOCAL_MACHINE, "SOFTWARE\\Tovik\\Platform", "MaxJobTime", 2);
  if (::geteuid() == 0) HandOver(root.Path(), rootOwner);
  const platform::cups::JobOutcome outcome = Ended(Lp(Document("loop.ps", "%!PS\n{1 pop} loop\n"), {"-t", "Loop"}));
  EXPECT_EQ(outcome.end, JobEnd::Aborted);
  EXPECT_NE(outcome.message.find("job-time limit of 2 seconds"), std::string::npos) << outcome.message;
  WaitForTheJobsProcesses();
  EXPECT_EQ(TargetPages(), 0);
}

// A looping document with a job behind it lets the queue go: the job
// behind prints, and the loop is still ended at the job-time limit, which
// its job says when it ends.
TEST_F(OneJobOfAUser, ALoopingDocumentLetsTheQueueGoAndStillEndsAtTheJobTimeLimit) {
  // The loop lets the queue go about when it starts on its port: the limit
  // leaves that ample time on a busy machine.
  testing_support::SetRegistryNumber(win::HKEY_LOCAL_MACHINE, "SOFTWARE\\Tovik\\Platform", "MaxJobTime", 10);
  testing_support::SetRegistryNumber(win::HKEY_LOCAL_MACHINE, "SOFTWARE\\Tovik\\Platform", "QueueHoldTime", 1);
  if (::geteuid() == 0) HandOver(root.Path(), rootOwner);
  const int loop = Lp(Document("loop.ps", "%!PS\n{1 pop} loop\n"), {"-t", "Loop"});
  const int behind = Lp(document, {"-t", "Behind"});
  // The loop's limit was set as it started on its port, before its
  // processor: the job behind, which has the port only after the loop,
  // renders without one (a few seconds under the sanitizers, more on a busy
  // machine, which no short limit would allow).
  ASSERT_TRUE(WaitUntil([&] { return ProcessRunning("PelnorRun") > 1; }, std::chrono::milliseconds(1)));
  testing_support::SetRegistryNumber(win::HKEY_LOCAL_MACHINE, "SOFTWARE\\Tovik\\Platform", "MaxJobTime", 0);
  cups.HeldJob(kTarget);
  cups.Release(kTarget);
  EXPECT_EQ(Ended(behind).end, JobEnd::Completed);
  const platform::cups::JobOutcome outcome = Ended(loop);
  EXPECT_EQ(outcome.end, JobEnd::Aborted);
  EXPECT_NE(outcome.message.find("job-time limit of 10 seconds"), std::string::npos) << outcome.message;
  EXPECT_NE(UserLog().find("rendered apart from the queue, failed"), std::string::npos) << UserLog();
  WaitForTheJobsProcesses();
  EXPECT_EQ(TargetPages(), kPages);
  WaitUntil([&] { return BookedRows() == Booked(1); });  // the follower books it
  EXPECT_EQ(BookedRows(), Booked(1));
}

// A rendering that takes long (three seconds of the interpreter's time
// before its page) lets the queue go to the job behind it, and once done
// ends its own job as it went: both print once and are booked once. A
// user's, and root's (its keeper, root's, lets the job go on in the queue).
void OneJob::RenderLongBesideAnotherJob() {
  testing_support::SetRegistryNumber(win::HKEY_LOCAL_MACHINE, "SOFTWARE\\Tovik\\Platform", "QueueHoldTime", 1);
  if (::geteuid() == 0) HandOver(root.Path(), rootOwner);
  const int first = Lp(Document("long.ps", "%!PS\n{usertime 3000 gt {exit} if} loop\n" + ThreePages().substr(4)),
                       {"-t", "First"});
  const int second = Lp(document, {"-t", "Second"});
  for (int i = 0; i < 2; ++i) {  // the two target jobs
    cups.HeldJob(kTarget);
    cups.Release(kTarget);
  }
  for (int id : {first, second}) {
    const platform::cups::JobOutcome outcome = Ended(id);
    EXPECT_EQ(outcome.end, JobEnd::Completed) << outcome.message;
  }
  WaitForTheJobsProcesses();
  EXPECT_EQ(TargetPages(), 2 * kPages);
  // The user's follower books both (the bound is only a safety net).
  WaitUntil([&] { return BookedRows() == Booked(2); });
  EXPECT_EQ(BookedRows(), Booked(2)) << UserLog();
  EXPECT_NE(UserLog().find("Job " + std::to_string(first) + " of the print service: rendered apart from the queue, printed"),
            std::string::npos)
      << UserLog();
}

TEST_F(OneJobOfAUser, ALongRenderingLetsTheQueueGoAndEndsItsJobWhenDone) { RenderLongBesideAnotherJob(); }

TEST_F(OneJob, RootsLongRenderingLetsTheQueueGoAndEndsItsJobWhenDone) { RenderLongBesideAnotherJob(); }

// The print service stops for a while as a rendering apart from the queue
// ends: the document is handed over once it is back, and the job let go on
// in the queue, where it ends as it went. The job that waited behind it
// runs again once the print service is back: both print once and are
// booked once.
TEST_F(OneJobOfAUser, ARenderingApartOutlastsAShortOutageOfThePrintService) {
  testing_support::SetRegistryNumber(win::HKEY_LOCAL_MACHINE, "SOFTWARE\\Tovik\\Platform", "QueueHoldTime", 1);
  Set("LogLevel", 0);  // each page printed on the target is logged
  if (::geteuid() == 0) HandOver(root.Path(), rootOwner);
  // The first page, then three seconds of the interpreter's time, then the others.
  std::string pages = ThreePages();
  pages.insert(pages.find("showpage\n") + 9, "{usertime 3000 gt {exit} if} loop\n");
  const int first = Lp(Document("long.ps", pages), {"-t", "First"});
  const int second = Lp(document, {"-t", "Second"});
  ASSERT_TRUE(HeldSoon(first));  // it let the queue go, and renders apart
  // Once its first page is on its way to the target.
  WaitUntil([&] { return UserLog().find("m_RPrint: ") != std::string::npos; });
  cups.Shutdown();
  // The rendering ends while the print service is away: all its pages are
  // on their way to the target, and the document is handed over next.
  auto printedPages = [&] {
    const std::string log = UserLog();
    int pages = 0;
    for (std::size_t at = 0; (at = log.find("m_RPrint: ", at)) != std::string::npos; ++at) ++pages;
    return pages;
  };
  WaitUntil([&] { return printedPages() >= kPages; });
  EXPECT_EQ(printedPages(), kPages);
  cups.StartAgain();
  for (int i = 0; i < 2; ++i) {  // the two target jobs
    cups.HeldJob(kTarget);
    cups.Release(kTarget);
  }
  for (int id : {first, second}) {
    const platform::cups::JobOutcome outcome = Ended(id);
    EXPECT_EQ(platform::cups::LookAtJob(id).stage, platform::cups::JobStage::Ended);
    EXPECT_EQ(outcome.end, JobEnd::Completed) << outcome.message;
  }
  WaitForTheJobsProcesses();
  EXPECT_EQ(TargetPages(), 2 * kPages);
  WaitUntil([&] { return BookedRows() == Booked(2); });  // the follower books them
  EXPECT_EQ(BookedRows(), Booked(2)) << UserLog();
  EXPECT_NE(UserLog().find("Job " + std::to_string(first) +
                           " of the print service: rendered apart from the queue, printed; the job goes on"),
            std::string::npos)
      << UserLog();
}

// A scheduler that crashed forgets a job that renders apart from the queue
// (it had not saved it): the rendering ends, and the user's log says why.
TEST_F(OneJobOfAUser, ARenderingApartThatTheSchedulerForgotEndsSayingWhy) {
  testing_support::SetRegistryNumber(win::HKEY_LOCAL_MACHINE, "SOFTWARE\\Tovik\\Platform", "QueueHoldTime", 1);
  cups.Restart();  // its queues written: a crash loses only the jobs
  if (::geteuid() == 0) HandOver(root.Path(), rootOwner);
  const int loop = Lp(Document("loop.ps", "%!PS\n{1 pop} loop\n"), {"-t", "Loop"});
  Lp(document, {"-t", "Behind"});
  ASSERT_TRUE(HeldSoon(loop));  // it let the queue go, and renders apart
  cups.Crash(true);
  WaitForTheJobsProcesses();  // the loop's rendering among them
  EXPECT_NE(UserLog().find("Job " + std::to_string(loop) +
                           " of the print service: rendered apart from the queue, cancelled, since the print "
                           "service no longer knows job " + std::to_string(loop)),
            std::string::npos)
      << UserLog();
  EXPECT_EQ(TargetPages(), 0);
}

// PDF output of a document that renders long lets the queue go as printing
// does: the job behind it prints meanwhile, and once done its job ends, its
// PDF is shown (the opener stays after the job, which ended apart from the
// queue) and it is booked with the document's pages.
TEST_F(OneJobOfAUser, PdfOutputOfALongRenderingThatLetTheQueueGoIsShownAndBooked) {
  testing_support::SetRegistryNumber(win::HKEY_LOCAL_MACHINE, "SOFTWARE\\Tovik\\Platform", "QueueHoldTime", 1);
  fs::create_directories(root / "viewer");
  testing_support::RecordingOpener opener(root / "viewer");
  testing_support::SetRegistryString(win::HKEY_LOCAL_MACHINE, "SOFTWARE\\Tovik\\Platform", "Opener", opener.Script());
  testing_support::SetRegistryString(win::HKEY_CURRENT_USER, kSettings, "PrintOutFormat", "PDF");
  if (::geteuid() == 0) HandOver(root.Path(), rootOwner);
  // Three pages as applications' PostScript has them, the first after three
  // seconds of the interpreter's time.
  std::string pages = "%!PS-Adobe-3.0\n%%Pages: 3\n%%EndComments\n";
  for (int i = 1; i <= kPages; ++i)
    pages += "%%Page: " + std::to_string(i) + " " + std::to_string(i) + "\n" +
             (i == 1 ? "{usertime 3000 gt {exit} if} loop\n" : "") + BoxPage(612, 792).substr(5);
  const int first = Lp(Document("long.ps", pages), {"-t", "First"});
  // Its processor has read the settings once its Ghostscript runs: the job
  // behind it prints.
  WaitUntil([&] { return ProcessRunning("gs") > 1; }, std::chrono::milliseconds(1));
  testing_support::SetRegistryString(win::HKEY_CURRENT_USER, kSettings, "PrintOutFormat", "");
  if (::geteuid() == 0) HandOver(root.Path(), rootOwner);
  const int second = Lp(document, {"-t", "Second"});
  cups.HeldJob(kTarget);
  cups.Release(kTarget);
  for (int id : {second, first}) {
    const platform::cups::JobOutcome outcome = Ended(id);
    EXPECT_EQ(outcome.end, JobEnd::Completed) << outcome.message;
  }
  setup_tests::WaitForTheJobsOf(cups.Socket());
  // A file a page, each opened.
  std::vector<std::string> opened, written;
  for (int page = 1; page <= kPages; ++page) {
    opened.push_back(opener.Opened());
    written.push_back("[" + (root / ("Users/" + jobUser + "/AppData/Roaming/Ulmer/Sparlo/_qo_000")) +
                      std::to_string(page) + ".tm_.pdf]");
  }
  std::sort(opened.begin(), opened.end());
  EXPECT_EQ(opened, written);
  EXPECT_NE(UserLog().find("Job " + std::to_string(first) + " of the print service: rendered apart from the queue, printed"),
            std::string::npos)
      << UserLog();
  EXPECT_EQ(TargetPages(), kPages);
  // The user's follower books the job behind (the bound is only a safety net).
  const std::string database = setup_tests::CommonDocumentsFolder() + "Sparlo.sdf";
  const std::string booked = "PDF|" + std::to_string(kPages) + "\n|" + std::to_string(kPages) + "\n";
  WaitUntil([&] { return setup_tests::Rows(database, "select count(*) from UsageHistory") == "2\n"; });
  EXPECT_EQ(setup_tests::Rows(database, "select f.PrintOutFormat, h.NumOfPages from UsageHistory h join PrintOutFormat f "
                                        "on f.PrintOutFormatID = h.PrintOutFormatID order by h.JobID"),
            booked);
}

// The user's bookings cannot be kept (a file stands where their folder
// goes): the job prints all the same, and the log says why it is not booked.
TEST_F(OneJob, AJobWhoseBookingCannotBeKeptPrintsAndSaysWhy) {
  PrintOneMore();  // the user's folders as a job makes them
  const std::string bookings = root / ("Users/" + jobUser + "/AppData/Roaming/Ulmer/Sparlo/Bookings");
  fs::remove_all(bookings);
  WriteFile(bookings, "not a folder\n");
  PrintOneMore();
  EXPECT_EQ(TargetPages(), 2 * kPages);
  EXPECT_EQ(BookedRows(), Booked(1));
  EXPECT_NE(UserLog().find("The job's booking is lost"), std::string::npos) << UserLog();
}

}  // namespace
