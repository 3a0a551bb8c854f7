// Users of the installation for every user who cannot touch each other's
// printing, with real Linux users (made for the test when it runs as root)
// and a print service of the test's own: a job runs as the user who sent it
// only when the print service vouches for that user, and nothing one user
// does with their own account stops, reads or takes the place of another's.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "authenticated_jobs.h"
#include "gated_ghostscript.h"
#include "system_installation.h"
#include "testing/patience.h"
#include "testing/registry_values.h"
#include "testing/running_program.h"

namespace fs = std::filesystem;
using testing_support::BinPath;
using testing_support::ReadFile;
using testing_support::RunAs;
using testing_support::RunProgram;
using testing_support::WriteFile;
using setup_tests::WaitForTheJobsOf;

namespace {

constexpr const char* kPortKey = "HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Hesk Port\\Ports\\PPT1:";

// The start and the end of a script a user runs to hold what it took: its
// first two arguments are the fifos READY, on which it says what it holds,
// and RELEASE, which lets it go once it has been opened and closed.
constexpr const char* kHolderStart = R"(import fcntl, os, resource, select, sys
ready, release = sys.argv[1], sys.argv[2]
wait = os.open(release, os.O_RDONLY | os.O_NONBLOCK)
said = open(ready, "w")
resource.setrlimit(resource.RLIMIT_NOFILE, (resource.getrlimit(resource.RLIMIT_NOFILE)[1],) * 2)
)";
constexpr const char* kHolderEnd = R"(said.close()
ended = select.poll()
ended.register(wait, select.POLLHUP)
ended.poll()
)";

// Makes a file of each name given (and the name with ".new") in every folder
// below the tops the user may write into, and takes a lock on every file
// there of another the user may open. Arguments: READY RELEASE NAMES TOP...
constexpr const char* kPlantAndHold = R"(names, tops = sys.argv[3].split("/"), sys.argv[4:]
planted, held = 0, []
for top in tops:
    for folder, _, files in os.walk(top):
        if os.access(folder, os.W_OK):
            for name in names + [n + ".new" for n in names]:
                try:
                    os.close(os.open(os.path.join(folder, name), os.O_CREAT | os.O_EXCL | os.O_WRONLY, 0o644))
                    planted += 1
                except OSError:
                    pass
for top in tops:
    for folder, _, files in os.walk(top):
        for name in files:
            path = os.path.join(folder, name)
            try:
                if os.lstat(path).st_uid == os.getuid():
                    continue  # his own: no lock of his there stops anyone
                fd = os.open(path, os.O_RDONLY | os.O_NOFOLLOW | os.O_NONBLOCK)
                fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
                held.append(fd)
            except OSError:
                pass
said.write("%d planted, %d held\n" % (planted, len(held)))
)";

// Takes a lock of one kind ("shared" or "exclusive") on every file and
// folder below the top that the user can open, with flock and with fcntl
// (whole files; an exclusive fcntl lock where the user may write, else a
// shared one). Arguments: READY RELEASE KIND TOP
constexpr const char* kHoldEveryLock = R"(kind, top = sys.argv[3], sys.argv[4]
exclusive, opened, held = kind == "exclusive", [], 0
paths = [top] + [os.path.join(folder, name) for folder, folders, files in os.walk(top) for name in folders + files]
for path in paths:
    for writing in (True, False):
        try:
            fd = os.open(path, (os.O_RDWR if writing else os.O_RDONLY) | os.O_NOFOLLOW | os.O_NONBLOCK)
        except OSError:
            continue
        opened.append(fd)
        for take in (lambda: fcntl.flock(fd, (fcntl.LOCK_EX if exclusive else fcntl.LOCK_SH) | fcntl.LOCK_NB),
                     lambda: fcntl.lockf(fd, (fcntl.LOCK_EX if exclusive and writing else fcntl.LOCK_SH) | fcntl.LOCK_NB)):
            try:
                take()
                held += 1
            except OSError:
                pass
        break
said.write("%d locks on %d files\n" % (held, len(opened)))
)";

// Takes an exclusive flock on the file named. Arguments: READY RELEASE FILE
constexpr const char* kHoldOneFile = R"(fd = os.open(sys.argv[3], os.O_RDONLY | os.O_NOFOLLOW | os.O_NONBLOCK)
fcntl.flock(fd, fcntl.LOCK_EX)
said.write("held\n")
)";

// Holds the named mutex whose file is named, as a process that owns it does
// (its first byte locked for writing, its second for reading), making the
// file when it is missing. Arguments: READY RELEASE FILE
constexpr const char* kHoldMutex = R"(fd = os.open(sys.argv[3], os.O_RDWR | os.O_CREAT | os.O_NOFOLLOW, 0o666)
fcntl.lockf(fd, fcntl.LOCK_EX | fcntl.LOCK_NB, 1, 0)
fcntl.lockf(fd, fcntl.LOCK_SH | fcntl.LOCK_NB, 1, 1)
said.write("held\n")
)";

// The holder script whose middle is `body`.
std::string HolderScript(const char* body) { return std::string(kHolderStart) + body + kHolderEnd; }

// A user's program that holds what its script (HolderScript with `body`,
// given `arguments` after its fifos) takes, beside the test, in `folder`:
// Held() is what it said once it held it (empty should it end first);
// Release() lets it go and waits for its end, as its end does.
class Holding {
 public:
  Holding(const platform::LinuxAccount& user, const std::string& folder, const char* body,
          const std::vector<std::string>& arguments)
      : ready_(folder + "/ready"), release_(folder + "/release") {
    std::vector<std::string> argv{"python3", WriteFile(folder + "/hold.py", HolderScript(body)), ready_, release_};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    for (const std::string& fifo : {ready_, release_}) {
      ::unlink(fifo.c_str());
      EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
      EXPECT_EQ(::chown(fifo.c_str(), user.uid, user.gid), 0);
    }
    thread_ = std::thread([this, user, argv, out = folder + "/hold.out"] {
      RunAs(user, argv, {"PATH=/usr/bin:/bin"}, out);
      // Had the program ended before it said so, the test is told all the same.
      const int unblock = ::open(ready_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (unblock >= 0) ::close(unblock);
    });
    held_ = ReadFile(ready_);
  }
  ~Holding() { Release(); }
  Holding(const Holding&) = delete;
  Holding& operator=(const Holding&) = delete;

  const std::string& Held() const { return held_; }
  void Release() {
    if (!thread_.joinable()) return;
    const int releaser = ::open(release_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);  // none once it has gone
    if (releaser >= 0) ::close(releaser);
    thread_.join();
  }

 private:
  std::string ready_, release_, held_;
  std::thread thread_;
};

class UsersApart : public setup_tests::SystemInstallation {
 protected:
  void SetRunAsUser(int value) {
    ASSERT_EQ(RunProgram({BinPath("reg"), "add", kPortKey, "/v", "RunAsUser", "/t", "REG_DWORD", "/d",
                          std::to_string(value), "/f"}),
              0);
  }
  // The paths in the machine root whose names hold one of `names`.
  std::vector<std::string> NamedInRoot(const std::vector<std::string>& names) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(root))
      for (const std::string& name : names)
        if (entry.path().filename().string().find(name) != std::string::npos) found.push_back(entry.path());
    return found;
  }
  // The owners of the product's logs in the machine root.
  std::set<uid_t> LogOwners() {
    std::set<uid_t> owners;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      uid_t owner = 0;
      unsigned mode = 0;
      if (entry.path().filename() == "Sparlo.log") owners.insert((Owned(entry.path(), owner, mode), owner));
    }
    return owners;
  }
  // The ids of the jobs `spool jobs` lists.
  std::vector<std::string> ListedIds(const std::string& output) {
    std::vector<std::string> ids;
    std::istringstream lines(ReadFile(output));
    for (std::string line; std::getline(lines, line);)
      if (line.find('\t') != std::string::npos) ids.push_back(line.substr(0, line.find('\t')));
    return ids;
  }
  static uid_t ServiceAccount() { return platform::LookUpAccount(platform::kPrintServiceAccount)->uid; }

  // `lp -i ID -H WHAT` (restart, resume) or `cancel ID` of a user, on the
  // print service's local socket.
  // `claimed`: in that user's name, which `user` claims.
  void ChangeJob(const platform::LinuxAccount& user, int id, const std::string& what, const std::string& claimed = {}) {
    std::vector<std::string> argv =
        what == "cancel" ? std::vector<std::string>{"cancel", "-h", cups.Socket(), std::to_string(id)}
                         : std::vector<std::string>{"lp", "-h", cups.Socket(), "-i", std::to_string(id), "-H", what};
    if (!claimed.empty()) argv.insert(argv.begin() + 3, {"-U", claimed});
    EXPECT_EQ(RunAs(user, argv, {"PATH=/usr/bin:/bin", "HOME=" + user.home}, folder + "/lp.out"), 0) << LpSaid();
  }
  // Alice's endless document, then Bob's memo, which prints while hers
  // renders on (a second of the queue for each job): her job's id.
  int HerLoopBesideHisMemo() {
    JoinPrintService();
    testing_support::SetRegistryNumber(win::HKEY_LOCAL_MACHINE, "SOFTWARE\\Tovik\\Platform", "QueueHoldTime", 1);
    const std::string loop = WriteFile(folder + "/loop.ps", "%!PS\n{1 pop} loop\n");
    ::chmod(loop.c_str(), 0644);
    const int hers = Lp(users[0], {"-d", "Tovik_Sparlo", "-t", "Endless", loop});
    if (hers == 0) return 0;
    const int his = Lp(users[1], {"-d", "Tovik_Sparlo", "-t", "His memo", document});
    EXPECT_NE(his, 0) << LpSaid();
    if (his != 0) EXPECT_EQ(Ended(his).end, platform::cups::JobEnd::Completed);
    return hers;
  }
  // How a job ended, as Follow says, but an aborted job is kept to be
  // restarted (the scheduler's state polled; the patience is a safety net).
  static platform::cups::JobOutcome Ended(int id) {
    platform::cups::JobStatus status;
    testing_support::WaitUntil(
        [&] { return (status = platform::cups::LookAtJob(id)).stage == platform::cups::JobStage::Ended; });
    return status.outcome;
  }
  // Who the product's log in a user's profile belongs to; -1 when there is none.
  static uid_t LogOwner(const platform::LinuxAccount& user) {
    struct stat st {};
    const std::string log = Profile(user) + "/AppData/Roaming/Ulmer/Sparlo/Sparlo.log";
    return ::stat(log.c_str(), &st) == 0 ? st.st_uid : static_cast<uid_t>(-1);
  }

  // Whether a thread of a process sleeps (a wait between two calls).
  static bool SleepsBetweenCalls(pid_t pid) {
    std::error_code error;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
      const long call = std::atol(ReadFile(task.path() / "syscall").c_str());
      if (call == SYS_clock_nanosleep || call == SYS_nanosleep) return true;
    }
    return false;
  }

  // What `user` owns in the machine root and in their home folder.
  std::vector<std::string> OwnedBy(const platform::LinuxAccount& user) {
    std::vector<std::string> owned;
    for (const std::string& top : {root, user.home}) {
      std::error_code error;
      for (const auto& entry : fs::recursive_directory_iterator(top, error)) {
        struct stat st {};
        if (::lstat(entry.path().c_str(), &st) == 0 && st.st_uid == user.uid) owned.push_back(entry.path());
      }
    }
    std::sort(owned.begin(), owned.end());
    return owned;
  }
};

// Bob's own job runs as Bob. In Alice's name the print service refuses it;
// a queue on the same backend whose policy takes any name (the print
// service's default) passes the job on, but the name is only claimed: the
// job is refused with its reason and nothing runs as Alice, even when it
// carries the uuid of a job Alice sent herself (a client may choose it) and
// is restarted.
TEST_F(UsersApart, AJobRunsAsItsUserOnlyWhenThePrintServiceAuthenticatedThatUser) {
  const auto& alice = users[0];
  const auto& bob = users[1];
  JoinPrintService();
  const int own = Lp(bob, {"-d", "Tovik_Sparlo", "-t", "Bobs memo", document});
  ASSERT_NE(own, 0) << LpSaid();
  EXPECT_EQ(Follow(own).end, platform::cups::JobEnd::Completed);

  EXPECT_EQ(Lp(bob, {"-d", "Tovik_Sparlo", "-U", alice.name, document}), 0);
  EXPECT_NE(LpSaid().find("Unauthorized"), std::string::npos) << LpSaid();
  EXPECT_EQ(Lp(bob, {"-h", cups.Server(), "-d", "Tovik_Sparlo", document}), 0);  // nobody vouches for Bob there
  EXPECT_NE(LpSaid().find("Unauthorized"), std::string::npos) << LpSaid();

  const int hers = Lp(alice, {"-d", "Tovik_Sparlo", "-t", "Her memo", document});
  ASSERT_NE(hers, 0) << LpSaid();
  EXPECT_EQ(Follow(hers).end, platform::cups::JobEnd::Completed);
  WaitForTheJobsOf(cups.Socket());  // her follower too
  const std::string record =
      ReadFile(cups.Folder() + "/cache/" + cups_road::kAuthenticatedJobsFolder + "/" + std::to_string(hers));
  const auto uuid = record.find("\nuuid urn:uuid:");
  ASSERT_NE(uuid, std::string::npos) << record;
  const std::string herUuid = record.substr(uuid + 6, record.find('\n', uuid + 1) - uuid - 6);
  const std::vector<std::string> hersAlone = OwnedBy(alice);

  cups.AddRawQueue("Open_Sparlo", "tovik-sparlo:/");
  const int claimed =
      Lp(bob, {"-d", "Open_Sparlo", "-U", alice.name, "-o", "job-uuid=" + herUuid, "-t", "In her name", document});
  ASSERT_NE(claimed, 0) << LpSaid();
  for (const char* run : {"first", "restarted"}) {
    SCOPED_TRACE(run);
    const platform::cups::JobOutcome refused = Ended(claimed);
    EXPECT_EQ(refused.end, platform::cups::JobEnd::Aborted);
    EXPECT_NE(refused.message.find("the print service did not authenticate " + alice.name), std::string::npos)
        << refused.message;
    // Only its owner (or an administrator) may restart it: Bob claims her
    // name again, which the open queue takes.
    if (std::string(run) == "first") ChangeJob(bob, claimed, "restart", alice.name);
  }

  EXPECT_EQ(Arrived(), (std::vector<std::string>{bob.name + ": Bobs memo", alice.name + ": Her memo"}));
  EXPECT_EQ(Booked(), bob.name + "|1\n" + alice.name + "|1\n");
  EXPECT_EQ(OwnedBy(alice), hersAlone);
}

// A job that failed, or whose target's job was cancelled, restarted by its
// user, prints once as that user and is booked once: the print service
// vouched for the user on the job's first run only, and the job is known as
// theirs still.
TEST_F(UsersApart, AFailedOrCancelledJobRestartedByItsUserPrintsOnceAsThatUser) {
  const auto& alice = users[0];
  const auto& bob = users[1];
  JoinPrintService();
  SetDefault("Sparlo", "LogLevel", "REG_DWORD", "0");  // every job leaves its log
  cups.FailCaptures("Capture", 1, "Paper jam");
  const int failed = Lp(alice, {"-d", "Tovik_Sparlo", "-t", "Her memo", document});
  ASSERT_NE(failed, 0) << LpSaid();
  // Handed over, her job is done; the target's job fails there.
  EXPECT_EQ(Ended(failed).end, platform::cups::JobEnd::Completed);
  EXPECT_EQ(Ended(failed + 1).end, platform::cups::JobEnd::Aborted);
  cups.FailCaptures("Capture", 0, "");
  ChangeJob(alice, failed, "restart");
  const platform::cups::JobOutcome restarted = Follow(failed);
  EXPECT_EQ(restarted.end, platform::cups::JobEnd::Completed) << restarted.message;
  WaitForTheJobsOf(cups.Socket());  // her document printed

  cups.HoldCaptures("Capture");
  const int cancelled = Lp(bob, {"-d", "Tovik_Sparlo", "-t", "His memo", document});
  ASSERT_NE(cancelled, 0) << LpSaid();
  const int target = cups.HeldJob("Capture");
  // Handed over, his job is done; he cancels the target's job.
  EXPECT_EQ(Follow(cancelled).end, platform::cups::JobEnd::Completed);
  ChangeJob(bob, target, "cancel");
  EXPECT_EQ(Follow(target).end, platform::cups::JobEnd::Cancelled);
  ChangeJob(bob, cancelled, "restart");
  cups.HeldJob("Capture");
  cups.Release("Capture");
  const platform::cups::JobOutcome again = Follow(cancelled);
  EXPECT_EQ(again.end, platform::cups::JobEnd::Completed) << again.message;

  EXPECT_EQ(Arrived(), (std::vector<std::string>{alice.name + ": Her memo", bob.name + ": His memo"}));
  EXPECT_EQ(Booked(), alice.name + "|1\n" + bob.name + "|1\n");
  EXPECT_EQ(LogOwner(alice), alice.uid);
  EXPECT_EQ(LogOwner(bob), bob.uid);
}

// The print service stopped and started while one user's job waits (held)
// and another's prints: both run again as their users and print once.
TEST_F(UsersApart, ASchedulerRestartRunsWaitingAndPrintingJobsAsTheirUsers) {
  const auto& alice = users[0];
  const auto& bob = users[1];
  JoinPrintService();
  cups.HoldCaptures("Capture");
  const int waiting = Lp(alice, {"-d", "Tovik_Sparlo", "-H", "hold", "-t", "Her memo", document});
  ASSERT_NE(waiting, 0) << LpSaid();
  const int printing = Lp(bob, {"-d", "Tovik_Sparlo", "-t", "His memo", document});
  ASSERT_NE(printing, 0) << LpSaid();
  cups.HeldJob("Capture");
  cups.Restart();
  cups.HeldJob("Capture");
  cups.Release("Capture");
  const platform::cups::JobOutcome printed = Follow(printing);
  EXPECT_EQ(printed.end, platform::cups::JobEnd::Completed) << printed.message;
  ChangeJob(alice, waiting, "resume");
  cups.HeldJob("Capture");
  cups.Release("Capture");
  const platform::cups::JobOutcome resumed = Follow(waiting);
  EXPECT_EQ(resumed.end, platform::cups::JobEnd::Completed) << resumed.message;

  EXPECT_EQ(Arrived(), (std::vector<std::string>{bob.name + ": His memo", alice.name + ": Her memo"}));
  EXPECT_EQ(Booked(), bob.name + "|1\n" + alice.name + "|1\n");
}

// Alice's target printer stopped (out of paper): her job ends once its
// document is handed over there, saying where it waits and why (a warning
// in the print service's log, and in hers), and Bob's
// job, sent after hers, prints meanwhile. Once her printer goes on, her
// document prints and her follower books it.
TEST_F(UsersApart, AStoppedTargetOfOneUserHoldsUpNobodyElse) {
  const auto& alice = users[0];
  const auto& bob = users[1];
  JoinPrintService();
  cups.AddCaptureQueue("Slow");
  cups.StopQueue("Slow", "out of paper");
  ASSERT_EQ(Run(alice, {"reg", "add", "HKCU\\SOFTWARE\\Ulmer\\Sparlo", "/v", "TargetPrinterName", "/t", "REG_SZ",
                        "/d", "Slow", "/f"}),
            0)
      << ReadFile(folder + "/last.out");
  const int hers = Lp(alice, {"-d", "Tovik_Sparlo", "-t", "Her memo", document});
  ASSERT_NE(hers, 0) << LpSaid();
  const platform::cups::JobOutcome handedOver = Ended(hers);
  EXPECT_EQ(handedOver.end, platform::cups::JobEnd::Completed);
  // The scheduler keeps no message of a completed job: its log, and hers, say.
  const std::string said = "handed over to Slow as job " + std::to_string(hers + 1) + "; Slow is stopped: out of paper";
  EXPECT_NE(cups.ErrorLog().find("[Job " + std::to_string(hers) + "] " + said), std::string::npos) << cups.ErrorLog();
  EXPECT_NE(ReadFile(Profile(alice) + "/AppData/Roaming/Ulmer/Sparlo/Sparlo.log").find(said), std::string::npos);
  const int his = Lp(bob, {"-d", "Tovik_Sparlo", "-t", "His memo", document});
  ASSERT_NE(his, 0) << LpSaid();
  const platform::cups::JobOutcome printed = Ended(his);
  EXPECT_EQ(printed.end, platform::cups::JobEnd::Completed);
  EXPECT_EQ(Follow(his + 1).end, platform::cups::JobEnd::Completed);  // his target's job
  EXPECT_EQ(cups.CapturedJobs("Capture").size(), 1u);
  EXPECT_EQ(cups.CapturedJobs("Slow").size(), 0u);

  cups.StartQueue("Slow");
  EXPECT_EQ(Booked(), bob.name + "|1\n" + alice.name + "|1\n");
  EXPECT_EQ(cups.CapturedJobs("Slow").size(), 1u);
}

// A document that never ends keeps nobody else waiting: once another job
// waits behind it, it lets the queue go (its job held, saying why) and
// renders on apart, and Bob's page prints meanwhile. Alice cancels hers:
// its rendering ends, and nothing of it is printed or booked.
TEST_F(UsersApart, ALoopingDocumentOfOneUserHoldsUpNobodyElse) {
  const auto& alice = users[0];
  const auto& bob = users[1];
  const int hers = HerLoopBesideHisMemo();
  ASSERT_NE(hers, 0) << LpSaid();
  const platform::cups::JobStatus endless = platform::cups::LookAtJob(hers);
  EXPECT_EQ(endless.stage, platform::cups::JobStage::Held);
  // The scheduler keeps no message of a job its backend ended: its log says.
  const std::string said = "[Job " + std::to_string(hers) + "] the document is still rendering: other jobs print meanwhile";
  EXPECT_NE(cups.ErrorLog().find(said), std::string::npos) << cups.ErrorLog();
  // Let go while it renders, the job is only held again.
  ChangeJob(alice, hers, "resume");
  const std::string again = "[Job " + std::to_string(hers) + "] the document is still rendering apart from the queue";
  testing_support::WaitUntil([&] { return cups.ErrorLog().find(again) != std::string::npos; });
  EXPECT_NE(cups.ErrorLog().find(again), std::string::npos) << cups.ErrorLog();
  auto stage = platform::cups::LookAtJob(hers).stage;
  testing_support::WaitUntil(
      [&] { return (stage = platform::cups::LookAtJob(hers).stage) != platform::cups::JobStage::Waiting; });
  EXPECT_EQ(stage, platform::cups::JobStage::Held);

  ChangeJob(alice, hers, "cancel");
  EXPECT_EQ(Ended(hers).end, platform::cups::JobEnd::Cancelled);
  EXPECT_EQ(Booked(), bob.name + "|1\n");  // once the jobs' programs ended, hers too
  EXPECT_EQ(cups.CapturedJobs("Capture").size(), 1u);
}

// Alice cancels her looping document in her own queue (`spool cancel`)
// while it renders apart: its job in the print service ends cancelled, and
// its word there says so, no longer that the document renders still.
TEST_F(UsersApart, ARenderingApartCancelledInItsUsersQueueSaysSoInThePrintService) {
  const auto& alice = users[0];
  const auto& bob = users[1];
  const int hers = HerLoopBesideHisMemo();
  ASSERT_NE(hers, 0) << LpSaid();
  ASSERT_EQ(platform::cups::LookAtJob(hers).stage, platform::cups::JobStage::Held);  // rendering apart
  ASSERT_EQ(Run(alice, {"spool", "jobs"}), 0);
  const std::vector<std::string> ids = ListedIds(folder + "/last.out");
  ASSERT_EQ(ids.size(), 1u) << ReadFile(folder + "/last.out");
  EXPECT_EQ(Run(alice, {"spool", "cancel", ids[0]}), 0) << ReadFile(folder + "/last.out");
  const platform::cups::JobOutcome outcome = Ended(hers);
  EXPECT_EQ(outcome.end, platform::cups::JobEnd::Cancelled);
  EXPECT_EQ(outcome.message, "the job was cancelled while its document rendered apart from the queue");
  EXPECT_EQ(Booked(), bob.name + "|1\n");
}

// A backlog of one user holds up nobody else. Behind Alice's looping
// document, which let the queue go, her next jobs cannot render (a user's
// jobs render one at a time), and though a rendering now keeps the queue an
// hour, each of them gives it up at once to Bob's page, while none gives it
// up to another of hers that waits to render. Once her loop is cancelled,
// her backlog prints in its order, each job once; a job of hers that
// rendered apart ends at once, though another of hers that waits to render
// (behind a second rendering of three seconds) has the queue.
TEST_F(UsersApart, AUsersBacklogHoldsUpNobodyElseAndPrintsInItsOrder) {
  const auto& alice = users[0];
  const auto& bob = users[1];
  JoinPrintService();
  const char* platformKey = "SOFTWARE\\Tovik\\Platform";
  testing_support::SetRegistryNumber(win::HKEY_LOCAL_MACHINE, platformKey, "QueueHoldTime", 1);
  const std::string loop = WriteFile(folder + "/loop.ps", "%!PS\n{1 pop} loop\n");
  const std::string slow = WriteFile(folder + "/slow.ps", "%!PS\n{usertime 3000 gt {exit} if} loop\n" +
                                                              ReadFile(document).substr(5));
  for (const std::string& file : {loop, slow}) ::chmod(file.c_str(), 0644);
  const int endless = Lp(alice, {"-d", "Tovik_Sparlo", "-t", "Endless", loop});
  ASSERT_NE(endless, 0) << LpSaid();
  const int his = Lp(bob, {"-d", "Tovik_Sparlo", "-t", "His first", document});
  EXPECT_EQ(Ended(his).end, platform::cups::JobEnd::Completed);
  ASSERT_EQ(platform::cups::LookAtJob(endless).stage, platform::cups::JobStage::Held);

  testing_support::SetRegistryNumber(win::HKEY_LOCAL_MACHINE, platformKey, "QueueHoldTime", 3600);
  std::vector<int> backlog;
  for (const auto& [title, file] : {std::pair{"Second", document}, {"Third", slow}, {"Fourth", document}}) {
    backlog.push_back(Lp(alice, {"-d", "Tovik_Sparlo", "-t", title, file}));
    ASSERT_NE(backlog.back(), 0) << LpSaid();
  }
  const int next = Lp(bob, {"-d", "Tovik_Sparlo", "-t", "His second", document});
  ASSERT_NE(next, 0) << LpSaid();
  EXPECT_EQ(Ended(next).end, platform::cups::JobEnd::Completed);
  ASSERT_EQ(platform::cups::LookAtJob(next).stage, platform::cups::JobStage::Ended) << "Bob's page waits still";
  for (int id : backlog) EXPECT_EQ(platform::cups::LookAtJob(id).stage, platform::cups::JobStage::Held) << id;

  backlog.push_back(Lp(alice, {"-d", "Tovik_Sparlo", "-t", "Fifth", document}));  // it keeps the queue
  ASSERT_NE(backlog.back(), 0) << LpSaid();
  ChangeJob(alice, endless, "cancel");
  EXPECT_EQ(Ended(endless).end, platform::cups::JobEnd::Cancelled);
  EXPECT_EQ(Ended(backlog[0]).end, platform::cups::JobEnd::Completed);
  EXPECT_EQ(platform::cups::LookAtJob(backlog[0]).stage, platform::cups::JobStage::Ended);
  EXPECT_NE(platform::cups::LookAtJob(backlog.back()).stage, platform::cups::JobStage::Ended);
  for (int id : backlog) {
    const platform::cups::JobOutcome outcome = Ended(id);
    EXPECT_EQ(outcome.end, platform::cups::JobEnd::Completed) << outcome.message;
  }
  EXPECT_EQ(Arrived(), (std::vector<std::string>{bob.name + ": His first", bob.name + ": His second",
                                                  alice.name + ": Second", alice.name + ": Third",
                                                  alice.name + ": Fourth", alice.name + ": Fifth"}));
  std::string booked;
  for (int i = 0; i < 6; ++i) booked += (i < 2 ? bob.name : alice.name) + "|1\n";
  EXPECT_EQ(Booked(), booked);
}

// Alice's document renders long, and lets the queue go to Bob's page; then
// the print service goes away, and her first page comes while it is away
// (a Ghostscript of hers waits for the test before it renders).
class AnOutage : public UsersApart {
 protected:
  void SetUp() override {
    UsersApart::SetUp();
    if (IsSkipped()) return;
    JoinPrintService();
    testing_support::SetRegistryNumber(win::HKEY_LOCAL_MACHINE, "SOFTWARE\\Tovik\\Platform", "QueueHoldTime", 1);
    gate = std::make_unique<setup_tests::GatedGhostscript>(folder, users[0].uid);
    ASSERT_TRUE(gate->Made());
  }
  void TearDown() override {
    gate.reset();
    UsersApart::TearDown();
  }

  // Her job, rendering apart with the print service away, and its first
  // page come: its processor waits for the print service (it sleeps
  // between its calls), or fails.
  int RenderingApartMeetsTheOutage() {
    const int hers = Lp(users[0], {"-d", "Tovik_Sparlo", "-t", "Long", document});
    EXPECT_NE(hers, 0) << LpSaid();
    const int his = Lp(users[1], {"-d", "Tovik_Sparlo", "-t", "His memo", document});
    EXPECT_NE(his, 0) << LpSaid();
    EXPECT_EQ(Ended(his).end, platform::cups::JobEnd::Completed);
    EXPECT_EQ(platform::cups::LookAtJob(hers).stage, platform::cups::JobStage::Held);  // rendering apart
    // His follower has booked his (hers renders on at the gate).
    const std::string bobs = users[1].name + "|1\n";
    std::string booked;
    testing_support::WaitUntil([&] {
      return (booked = setup_tests::Rows(root + "/Users/Public/Documents/Ulmer/Sparlo/Sparlo.sdf",
                                         "select u.UserName, h.NumOfPages from UsageHistory h "
                                         "join Users u on u.UserID = h.UserID")) == bobs;
    });
    EXPECT_EQ(booked, bobs);
    cups.Shutdown();
    EXPECT_TRUE(gate->Open());  // her first rendering, and any other
    EXPECT_TRUE(testing_support::WaitUntil(
        [&] {
          bool met = Log().find("refused the document") != std::string::npos;
          std::error_code gone;
          for (const pid_t pid : testing_support::JobProgramsOf(cups.Socket()))
            met = met || (fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", gone).filename() == "PelnorRun" &&
                          SleepsBetweenCalls(pid));
          return met;
        },
        std::chrono::milliseconds(10)));
    return hers;
  }
  std::string Log() const { return ReadFile(Profile(users[0]) + "/AppData/Roaming/Ulmer/Sparlo/Sparlo.log"); }
  // The jobs booked once the followers are done.
  std::string BookedWhenDone(const std::string& expected) {
    std::string booked;
    testing_support::WaitUntil([&] { return (booked = Booked()) == expected; });
    return booked;
  }

  std::unique_ptr<setup_tests::GatedGhostscript> gate;
};

// Every call her rendering makes to the print service waits for it: once
// it is back, her document prints once, as hers, and is booked once under
// her name, and her log says once where it went; nothing of it runs as the
// print service account.
TEST_F(AnOutage, ARenderingApartOutlastsAnOutageBeforeItsFirstPageAndPrintsAsItsUser) {
  const auto& alice = users[0];
  const auto& bob = users[1];
  const int hers = RenderingApartMeetsTheOutage();
  cups.StartAgain();

  const platform::cups::JobOutcome outcome = Ended(hers);
  EXPECT_EQ(outcome.end, platform::cups::JobEnd::Completed) << outcome.message;
  EXPECT_EQ(Arrived(), (std::vector<std::string>{bob.name + ": His memo", alice.name + ": Long"}));
  EXPECT_EQ(BookedWhenDone(bob.name + "|1\n" + alice.name + "|1\n"), bob.name + "|1\n" + alice.name + "|1\n");
  EXPECT_NE(Log().find("Job " + std::to_string(hers) + " of the print service: rendered apart from the queue, printed"),
            std::string::npos)
      << Log();
  // Where it went, once: handed over, or printed already when the target
  // was that quick.
  const std::string job = "Job " + std::to_string(hers) + " of the print service: ";
  std::size_t went = 0;
  for (const char* where : {"handed over to Capture", "printed on Capture"})
    for (std::size_t at = Log().find(job + where); at != std::string::npos; at = Log().find(job + where, at + 1))
      ++went;
  EXPECT_EQ(went, 1u) << Log();
  EXPECT_EQ(LogOwners().count(ServiceAccount()), 0u);
}

// The print service stays away longer than its wait (here three seconds):
// her job fails, saying why, and once her rendering is over, root's keeper
// of it cannot let her job go on in the queue then: it stays held, as it
// said, until the next job of anyone or she lets it go on (here `lp -H
// resume`), and then ends aborted with the reason, never completed. Nothing
// of it prints or is booked.
TEST_F(AnOutage, ARenderingApartThatALongOutageFailedEndsAbortedWithTheReasonOnceLetGoOn) {
  const auto& alice = users[0];
  const auto& bob = users[1];
  testing_support::SetRegistryNumber(win::HKEY_LOCAL_MACHINE, "SOFTWARE\\Tovik\\Platform", "PrintServiceWaitTime", 3);
  const int hers = RenderingApartMeetsTheOutage();
  const std::string reason =
      "The document could not be handed over to the target printer Capture: the print service could not be reached.";
  const std::string failed =
      "Job " + std::to_string(hers) + " of the print service: rendered apart from the queue, failed: " + reason;
  testing_support::WaitUntil([&] { return Log().find(failed) != std::string::npos; });
  EXPECT_NE(Log().find(failed), std::string::npos) << Log();
  setup_tests::WaitForTheJobsOf(cups.Socket());  // its keeper too, which waited for the print service
  cups.StartAgain();
  EXPECT_EQ(platform::cups::LookAtJob(hers).stage, platform::cups::JobStage::Held);

  ChangeJob(alice, hers, "resume");
  const platform::cups::JobOutcome outcome = Ended(hers);
  EXPECT_EQ(outcome.end, platform::cups::JobEnd::Aborted);
  EXPECT_NE(outcome.message.find(reason), std::string::npos) << outcome.message;
  EXPECT_EQ(Arrived(), (std::vector<std::string>{bob.name + ": His memo"}));
  EXPECT_EQ(Booked(), bob.name + "|1\n");
}

// Alice cancels her rendering apart in her own queue while the print
// service is away: her job's cancel there waits for it in root's keeper of
// her rendering, and once it is back her job ends cancelled, saying so, and
// is held no longer.
TEST_F(AnOutage, ARenderingApartCancelledWhileThePrintServiceIsAwayEndsCancelledOnceItIsBack) {
  const auto& alice = users[0];
  const auto& bob = users[1];
  const int hers = RenderingApartMeetsTheOutage();
  ASSERT_EQ(Run(alice, {"spool", "jobs"}), 0);
  const std::vector<std::string> ids = ListedIds(folder + "/last.out");
  ASSERT_EQ(ids.size(), 1u) << ReadFile(folder + "/last.out");
  EXPECT_EQ(Run(alice, {"spool", "cancel", ids[0]}), 0) << ReadFile(folder + "/last.out");
  // Her rendering has ended; its keeper waits for the print service.
  EXPECT_TRUE(testing_support::WaitUntil(
      [&] {
        std::error_code gone;
        bool waits = false;
        for (const pid_t pid : testing_support::JobProgramsOf(cups.Socket())) {
          const std::string program = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", gone).filename();
          const bool follower = ReadFile("/proc/" + std::to_string(pid) + "/cmdline").find("--follow") != std::string::npos;
          if (program != "tovik-sparlo" && !follower) return false;  // her rendering still runs
          waits = waits || (program == "tovik-sparlo" && SleepsBetweenCalls(pid));
        }
        return waits;
      },
      std::chrono::milliseconds(10)));
  cups.StartAgain();

  const platform::cups::JobOutcome outcome = Ended(hers);
  EXPECT_EQ(outcome.end, platform::cups::JobEnd::Cancelled);
  EXPECT_EQ(outcome.message, "the job was cancelled while its document rendered apart from the queue");
  EXPECT_EQ(Arrived(), (std::vector<std::string>{bob.name + ": His memo"}));
  EXPECT_EQ(Booked(), bob.name + "|1\n");
}

// Alice's runs of the processor never overlap, whichever road her jobs
// take: `spool print` beside a job of hers from an application, and root's
// `spool print -u alice` beside her own `spool print`. Her runs share the
// names of their files in her folders (the Ghostscript argument file, with
// PDF output Ghostscript's "_qo_0001.tm_.pdf" and so on, which each run
// removes at its start): a Ghostscript that notes when another of the
// test's runs at the same time never does, and every job prints once.
TEST_F(UsersApart, AUsersRunsNeverOverlapWhicheverRoadTheirJobsTake) {
  const auto& alice = users[0];
  JoinPrintService();
  const std::string notes = folder + "/gs-notes";
  fs::create_directories(notes);
  fs::permissions(notes, fs::perms::all | fs::perms::sticky_bit);
  const std::string gs = WriteFile(folder + "/gs-wrapper/gs", "#!/bin/sh\nmkdir '" + notes + "/running' 2>/dev/null || echo overlap >> '" + notes +
                                                                  "/overlaps'\n/usr/bin/gs \"$@\"\ncode=$?\nrmdir '" + notes +
                                                                  "/running'\nexit $code\n");
  fs::permissions(fs::path(gs).parent_path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                                  fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(gs, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                          fs::perms::others_exec);
  testing_support::SetRegistryString(win::HKEY_LOCAL_MACHINE, "SOFTWARE\\GPL\\Ghostscript\\8.54", "GS_DLL", gs);
  // Three pages, the first of which takes a while (two seconds of the
  // interpreter's time), and one quick page.
  auto pages = [](int count, const std::string& first) {
    std::string text = "%!PS-Adobe-3.0\n%%Pages: " + std::to_string(count) + "\n%%EndComments\n";
    for (int page = 1; page <= count; ++page)
      text += "%%Page: " + std::to_string(page) + " " + std::to_string(page) + "\n" + (page == 1 ? first : "") +
              "0 setgray 100 100 moveto 200 0 rlineto 0 200 rlineto fill showpage\n";
    return text + "%%EOF\n";
  };
  const std::string slow = WriteFile(folder + "/slow.ps", pages(3, "{usertime 2000 gt {exit} if} loop\n"));
  const std::string quick = WriteFile(folder + "/quick.ps", pages(1, ""));
  for (const std::string& file : {slow, quick}) ::chmod(file.c_str(), 0644);
  // Once the slow document renders.
  auto rendering = [&] {
    EXPECT_TRUE(testing_support::WaitUntil([&] { return fs::exists(notes + "/running"); }));
  };

  const int fromApplication = Lp(alice, {"-d", "Tovik_Sparlo", "-t", "Slow", slow});
  ASSERT_NE(fromApplication, 0) << LpSaid();
  rendering();
  EXPECT_EQ(Run(alice, {"spool", "print", "-p", "Tovik Sparlo", quick}), 0) << ReadFile(folder + "/last.out");
  EXPECT_EQ(Ended(fromApplication).end, platform::cups::JobEnd::Completed);

  std::thread own([&] {
    EXPECT_EQ(Run(alice, {"spool", "print", "-p", "Tovik Sparlo", slow}, folder + "/own.out"), 0)
        << ReadFile(folder + "/own.out");
  });
  rendering();
  const std::string out = folder + "/root.out";
  EXPECT_EQ(RunProgram({BinPath("spool"), "print", "-u", alice.name, "-p", "Tovik Sparlo", quick}, "", out), 0)
      << ReadFile(out);
  own.join();

  EXPECT_FALSE(fs::exists(notes + "/overlaps")) << "two runs of the processor at once";
  EXPECT_EQ(Arrived(), (std::vector<std::string>{alice.name + ": Slow", alice.name + ": quick.ps",
                                                  alice.name + ": slow.ps", alice.name + ": quick.ps"}));
  // Each booked once; a job is booked once its target has printed it, so
  // the quick one after a slow one may come first.
  std::istringstream rows(Booked());
  std::multiset<std::string> booked;
  for (std::string row; std::getline(rows, row);) booked.insert(row);
  EXPECT_EQ(booked, (std::multiset<std::string>{alice.name + "|3", alice.name + "|3", alice.name + "|1",
                                                 alice.name + "|1"}));
}

// Alice's profile folder replaced by a link to a folder of hers: her job
// fails saying so, not that the virtual printer cannot be read.
TEST_F(UsersApart, AJobWhoseProfileIsALinkSaysSo) {
  const auto& alice = users[0];
  JoinPrintService();
  const int first = Lp(alice, {"-d", "Tovik_Sparlo", "-t", "First", document});
  ASSERT_NE(first, 0) << LpSaid();
  EXPECT_EQ(Follow(first).end, platform::cups::JobEnd::Completed);
  WaitForTheJobsOf(cups.Socket());
  const std::string profile = Profile(alice);
  ASSERT_EQ(RunAs(alice, {"mv", profile, profile + ".moved"}, {"PATH=/usr/bin:/bin"}), 0);
  ASSERT_EQ(RunAs(alice, {"ln", "-s", profile + ".moved", profile}, {"PATH=/usr/bin:/bin"}), 0);
  const int linked = Lp(alice, {"-d", "Tovik_Sparlo", "-t", "Linked", document});
  ASSERT_NE(linked, 0) << LpSaid();
  const platform::cups::JobOutcome outcome = Ended(linked);
  EXPECT_EQ(outcome.end, platform::cups::JobEnd::Aborted);
  EXPECT_NE(outcome.message.find(profile + " is not a folder of theirs"), std::string::npos) << outcome.message;
}

// A raw job (its document passes the queue's filters untouched, in a file
// of the print service that only it reads) prints as its user.
TEST_F(UsersApart, ARawJobPrintsAsItsUser) {
  const auto& alice = users[0];
  JoinPrintService();
  const int id = Lp(alice, {"-d", "Tovik_Sparlo", "-o", "raw", "-t", "Raw memo", document});
  ASSERT_NE(id, 0) << LpSaid();
  const platform::cups::JobOutcome outcome = Follow(id);
  EXPECT_EQ(outcome.end, platform::cups::JobEnd::Completed) << outcome.message;
  EXPECT_EQ(Arrived(), std::vector<std::string>{alice.name + ": Raw memo"});
  EXPECT_EQ(Booked(), alice.name + "|1\n");
}

// Root's jobs run as the print service account, in that account's own
// folder, which the installation made; so do every user's jobs under the
// port's RunAsUser 0, set where the README says. They are booked under the
// job's user, whose name is then only bookkeeping (a queue that takes any
// name books under the one claimed); nothing of Alice's is in the machine
// root, and her jobs left no log of hers.
TEST_F(UsersApart, RootsJobsAndEveryJobUnderRunAsUserZeroRunAsThePrintServiceAccount) {
  const auto& alice = users[0];
  const auto& bob = users[1];
  JoinPrintService();
  SetDefault("Sparlo", "LogLevel", "REG_DWORD", "0");  // every job leaves its log
  platform::LinuxAccount administrator = *platform::LookUpAccount("root");
  administrator.home = folder;
  const int roots = Lp(administrator, {"-d", "Tovik_Sparlo", "-t", "Roots memo", document});
  ASSERT_NE(roots, 0) << LpSaid();
  const platform::cups::JobOutcome rootsOutcome = Follow(roots);
  EXPECT_EQ(rootsOutcome.end, platform::cups::JobEnd::Completed) << rootsOutcome.message;

  SetRunAsUser(0);
  const int id = Lp(alice, {"-d", "Tovik_Sparlo", "-t", "Alices memo", document});
  ASSERT_NE(id, 0) << LpSaid();
  const platform::cups::JobOutcome outcome = Follow(id);
  EXPECT_EQ(outcome.end, platform::cups::JobEnd::Completed) << outcome.message;
  cups.AddRawQueue("Open_Sparlo", "tovik-sparlo:/");
  const int claimed = Lp(bob, {"-d", "Open_Sparlo", "-U", alice.name, "-t", "In her name", document});
  ASSERT_NE(claimed, 0) << LpSaid();
  EXPECT_EQ(Follow(claimed).end, platform::cups::JobEnd::Completed);

  EXPECT_EQ(Arrived(), (std::vector<std::string>{"root: Roots memo", alice.name + ": Alices memo",
                                                  alice.name + ": In her name"}));
  EXPECT_EQ(Booked(), "root|1\n" + alice.name + "|1\n" + alice.name + "|1\n");
  EXPECT_EQ(LogOwners(), (std::set<uid_t>{0, ServiceAccount()}));  // the product log beside the statistics is root's
  EXPECT_TRUE(fs::exists(root + "/Users/lp/AppData/Roaming/Ulmer/Sparlo/Sparlo.log"));
  for (const std::string& path : OwnedBy(alice)) EXPECT_EQ(path.rfind(root, 0), std::string::npos) << path;
  EXPECT_FALSE(fs::exists(Profile(alice) + "/AppData/Roaming/Ulmer/Sparlo/Sparlo.log"));
}

// A run of Alice's job that the backend could not make hers (it starts the
// job program as the print service account, as for root's jobs) prints
// nothing as that account: the job fails, saying why.
TEST_F(UsersApart, ARunOfAUsersJobNeverPrintsAsThePrintServiceAccount) {
  const auto& alice = users[0];
  JoinPrintService();
  const std::string out = folder + "/job.out";
  const auto service = platform::LookUpAccount(platform::kPrintServiceAccount);
  ASSERT_TRUE(service);
  const std::string program = root + "/Program Files/Tovik Sparlo/tovik-sparlo-job";
  const int code = testing_support::RunAs(
      *service, {"/bin/sh", "-c", "exec \"$0\" \"$@\" < '" + document + "'", program, "--as=service", "7", alice.name,
                 "Memo", "1", "job-uuid=urn:uuid:6b0e3a8a-0a56-3a4e-5f33-0f4bd0f6a1c7"},
      {"PATH=/usr/bin:/bin", "SPARLO_ROOT=" + root, "SPARLO_USER=" + alice.name, "HOME=/",
       "CUPS_SERVER=" + cups.Socket()},
      out);
  EXPECT_EQ(code, 1);
  EXPECT_NE(ReadFile(out).find("ERROR: Tovik Sparlo runs each job as its user, and this run of the job of " +
                               alice.name + " could not"),
            std::string::npos)
      << ReadFile(out);
  EXPECT_TRUE(cups.CapturedJobs("Capture").empty());
  EXPECT_EQ(Booked(), "");
  EXPECT_EQ(LogOwners().count(ServiceAccount()), 0u);  // nothing rendered as the account
}

// Nobody takes a user's name before the user has an account: another user
// can lay out nothing of that user's in the machine root, and jobs in names
// without an account (one taken later, others none will ever have, one of 64
// characters), sent where any name is taken, are refused or run as the print
// service account and leave nothing of those names behind. When the user
// comes, their jobs are theirs.
TEST_F(UsersApart, NobodyTakesAUsersNameBeforeTheUserHasAnAccount) {
  const auto& bob = users[1];
  JoinPrintService();
  const std::string judy = testing_support::LinuxUsers::Name('j');
  std::string longName = testing_support::LinuxUsers::Name('q');
  longName.resize(64, 'q');
  const std::vector<std::string> names{judy, testing_support::LinuxUsers::Name('n'), longName};
  for (const std::string& path : {root + "/Users/" + judy, root + "/registry/users/" + judy + ".hive",
                                  root + "/sync/user/" + judy, root + "/Windows/System32/spool/PRINTERS/" + judy})
    EXPECT_NE(RunAs(bob, {"mkdir", "-p", path}, {"PATH=/usr/bin:/bin"}), 0) << path;

  cups.AddRawQueue("Open_Sparlo", "tovik-sparlo:/");
  for (int runAsUser : {1, 0}) {
    SetRunAsUser(runAsUser);
    for (const std::string& name : names) {
      SCOPED_TRACE(name + " with RunAsUser " + std::to_string(runAsUser));
      const int id = Lp(bob, {"-d", "Open_Sparlo", "-U", name, "-t", "In the name of " + name, document});
      ASSERT_NE(id, 0) << LpSaid();
      EXPECT_EQ(Follow(id).end, runAsUser == 0 ? platform::cups::JobEnd::Completed : platform::cups::JobEnd::Aborted);
    }
  }
  EXPECT_EQ(NamedInRoot(names), std::vector<std::string>{});
  EXPECT_EQ(Arrived().size(), names.size());

  SetRunAsUser(1);
  testing_support::LinuxUsers late(1, 'j');
  ASSERT_TRUE(late.Made()) << late.Why();
  ASSERT_EQ(late[0].name, judy);
  const int id = Lp(late[0], {"-d", "Tovik_Sparlo", "-t", "Judys memo", document});
  ASSERT_NE(id, 0) << LpSaid();
  const platform::cups::JobOutcome outcome = Follow(id);
  EXPECT_EQ(outcome.end, platform::cups::JobEnd::Completed) << outcome.message;
  uid_t owner = 0;
  unsigned mode = 0;
  Owned(Profile(late[0]) + "/user.hive", owner, mode);
  EXPECT_EQ(owner, late[0].uid);
  EXPECT_EQ(Arrived().back(), judy + ": Judys memo");
}

// While Bob holds a lock on every file of the machine root he can open, and
// has made, wherever he may write, a file of every name Alice's jobs use,
// Alice prints with `spool print` (through the virtual printer and straight
// into the PDF printer's folder) and from an application as ever. Each
// user's queue is their own: job ids are unique, a user lists their own
// jobs, an administrator everyone's.
TEST_F(UsersApart, NoLockOrFileOfAnotherUserHoldsUpAUsersJobs) {
  const auto& alice = users[0];
  const auto& bob = users[1];
  JoinPrintService();
  ASSERT_EQ(Run(alice, {"spool", "print", "-p", "Tovik Sparlo", "-d", "first", document}), 0)
      << ReadFile(folder + "/last.out");
  std::string names;
  for (const auto& entry : fs::recursive_directory_iterator(Profile(alice)))
    names += entry.path().filename().string() + "/";
  for (int next = 1; next <= 3; ++next)
    for (const char* extension : {".SHD", ".SPL"}) names += std::to_string(alice.uid * 10000 + next) + extension + "/";
  names += "NEXTJOB/spool.lock";

  // In the PDF printer's folder, which every user prints into, the name
  // under which Alice's next document is written, for the next 20000
  // processes.
  const std::string next = ReadFile(Profile(alice) + "/spool/NEXTJOB");
  const std::string lastPid = ReadFile("/proc/sys/kernel/ns_last_pid");
  ASSERT_EQ(RunAs(bob,
                  {"python3", "-c",
                   "import os, sys\nfor pid in range(int(sys.argv[3]) + 1, int(sys.argv[3]) + 20001):\n"
                   "    open(os.path.join(sys.argv[1], '.%s-%d.part' % (sys.argv[2], pid)), 'w').close()\n",
                   root + "/Printers/Sparlo PDF", std::to_string(alice.uid * 10000 + std::stoi(next)), lastPid},
                  {"PATH=/usr/bin:/bin"}),
            0);
  Holding holding(bob, folder, kPlantAndHold, {names, root});
  const std::string said = holding.Held();  // once Bob holds everything
  const auto printWhileHeld = [&] {
    SCOPED_TRACE("while Bob holds " + said);
    EXPECT_EQ(Run(alice, {"spool", "print", "-p", "Sparlo PDF", "-d", "straight", document}), 0)
        << ReadFile(folder + "/last.out");
    EXPECT_EQ(Run(alice, {"spool", "print", "-p", "Tovik Sparlo", "-d", "second", document}), 0)
        << ReadFile(folder + "/last.out");
    const int id = Lp(alice, {"-d", "Tovik_Sparlo", "-t", "third", document});
    ASSERT_NE(id, 0) << LpSaid();
    const platform::cups::JobOutcome outcome = Follow(id);
    EXPECT_EQ(outcome.end, platform::cups::JobEnd::Completed) << outcome.message;
  };
  try {
    printWhileHeld();
  } catch (const std::exception& e) {
    ADD_FAILURE() << e.what();  // Bob lets go all the same
  }
  holding.Release();
  EXPECT_NE(said.find(" planted, "), std::string::npos) << ReadFile(folder + "/hold.out");
  EXPECT_EQ(Arrived(), (std::vector<std::string>{alice.name + ": first", alice.name + ": second", alice.name + ": third"}));
  std::vector<std::string> printed;
  for (const auto& entry : fs::directory_iterator(root + "/Printers/Sparlo PDF"))
    if (entry.path().filename().string().find("straight") != std::string::npos) printed.push_back(entry.path());
  EXPECT_EQ(printed.size(), 1u);

  // A job of each waits (its printer's folder cannot be written).
  const std::string locked = folder + "/locked";
  fs::create_directories(locked);
  ASSERT_EQ(RunProgram({BinPath("spool"), "add-printer", "Locked", "--folder", locked + "/out"}), 0);
  for (const auto* user : {&alice, &bob}) EXPECT_EQ(Run(*user, {"spool", "print", "-p", "Locked", document}), 1);
  std::vector<std::vector<std::string>> listed;
  for (const auto* user : {&alice, &bob}) {
    EXPECT_EQ(Run(*user, {"spool", "jobs"}), 0);
    listed.push_back(ListedIds(folder + "/last.out"));
    ASSERT_EQ(listed.back().size(), 1u);
  }
  EXPECT_NE(listed[0], listed[1]);
  const std::string out = folder + "/root-jobs.out";
  EXPECT_EQ(RunProgram({BinPath("spool"), "jobs"}, "", out), 0);
  std::vector<std::string> all = ListedIds(out), expected{listed[0][0], listed[1][0]};
  std::sort(all.begin(), all.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(all, expected);
}

// Lets go whatever waits on the FIFOs given once `limit` has passed: the
// bound of a test whose programs would otherwise wait for ever. Fired()
// tells whether it had to.
class FifoWatchdog {
 public:
  FifoWatchdog(std::vector<std::string> fifos, std::chrono::seconds limit)
      : fifos_(std::move(fifos)), thread_([this, limit] { Watch(limit); }) {}
  ~FifoWatchdog() { Stop(); }
  void Stop() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    ended_.notify_all();
    if (thread_.joinable()) thread_.join();
  }
  bool Fired() const { return fired_; }

 private:
  void Watch(std::chrono::seconds limit) {
    std::unique_lock lock(mutex_);
    if (ended_.wait_for(lock, limit, [this] { return done_; })) return;
    fired_ = true;
    // A reader blocked opening a FIFO goes on once a writer opens it.
    while (!ended_.wait_for(lock, std::chrono::milliseconds(200), [this] { return done_; }))
      for (const std::string& fifo : fifos_) {
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) ::close(fd);
      }
  }
  std::vector<std::string> fifos_;
  std::mutex mutex_;
  std::condition_variable ended_;
  bool done_ = false;
  std::atomic<bool> fired_{false};
  std::thread thread_;
};

// Bob puts a FIFO where his profile's record of its machine root is, and
// one among the job records of his spool folder. His job fails at once,
// saying why; Alice's job, behind his in the queue, prints and is booked.
// With his record back, a FIFO where his spool folder keeps the number of
// his next job fails his next job, naming it. Root's look at every user's
// jobs and root's removal of the installation end. None of them waits on
// Bob's FIFOs (the watchdog lets them go after five minutes, and the test
// fails then).
TEST_F(UsersApart, FifosAUserPutsInTheirOwnProfileFailOnlyTheirJobAndHoldUpNobody) {
  const auto& alice = users[0];
  const auto& bob = users[1];
  JoinPrintService();
  ASSERT_EQ(Run(bob, {"spool", "jobs"}), 0) << ReadFile(folder + "/last.out");  // his profile is made
  const std::string record = Profile(bob) + "/machine-root";
  const std::string planted = Profile(bob) + "/spool/" + std::to_string(bob.uid * 10000 + 50) + ".SHD";
  ASSERT_EQ(RunAs(bob, {"sh", "-c", "mv \"$1\" \"$1.x\" && mkfifo \"$1\" \"$2\"", "plant", record, planted},
                  {"PATH=/usr/bin:/bin"}),
            0);
  const std::string next = Profile(bob) + "/spool/NEXTJOB";
  FifoWatchdog watchdog({record, planted, next}, std::chrono::minutes(5));

  const int his = Lp(bob, {"-d", "Tovik_Sparlo", "-t", "Bobs memo", document});
  ASSERT_NE(his, 0) << LpSaid();
  const int hers = Lp(alice, {"-d", "Tovik_Sparlo", "-t", "Her memo", document});
  ASSERT_NE(hers, 0) << LpSaid();
  const platform::cups::JobOutcome herOutcome = Follow(hers);
  EXPECT_EQ(herOutcome.end, platform::cups::JobEnd::Completed) << herOutcome.message;
  const platform::cups::JobOutcome hisOutcome = Ended(his);
  EXPECT_EQ(hisOutcome.end, platform::cups::JobEnd::Aborted);
  EXPECT_NE(hisOutcome.message.find(record + " is not a regular file"), std::string::npos) << hisOutcome.message;
  EXPECT_EQ(Arrived(), std::vector<std::string>{alice.name + ": Her memo"});
  EXPECT_EQ(Booked(), alice.name + "|1\n");

  ASSERT_EQ(RunAs(bob, {"sh", "-c", "mv \"$1.x\" \"$1\" && rm -f \"$2\" && mkfifo \"$2\"", "plant", record, next},
                  {"PATH=/usr/bin:/bin"}),
            0);
  const int again = Lp(bob, {"-d", "Tovik_Sparlo", "-t", "Bobs memo", document});
  ASSERT_NE(again, 0) << LpSaid();
  const platform::cups::JobOutcome againOutcome = Ended(again);
  EXPECT_EQ(againOutcome.end, platform::cups::JobEnd::Aborted);
  EXPECT_NE(againOutcome.message.find(next + " is not a regular file"), std::string::npos) << againOutcome.message;

  const std::string out = folder + "/root.out";
  EXPECT_EQ(RunProgram({BinPath("spool"), "jobs"}, "", out), 0) << ReadFile(out);
  EXPECT_EQ(RunProgram({BinPath("sparlo-install"), "--uninstall", "--backend-folder", cups.BackendFolder(),
                        "--cache-folder", cups.Folder() + "/cache"},
                       "", out, true),
            0)
      << ReadFile(out);
  watchdog.Stop();
  EXPECT_FALSE(watchdog.Fired()) << "a program waited on a FIFO of Bob's until the watchdog let it go";
  struct stat st {};
  EXPECT_TRUE(::lstat(next.c_str(), &st) == 0 && S_ISFIFO(st.st_mode));  // Bob's, as he left it
}

// While Bob holds every lock he can take on every file and folder of the
// machine root he can open (shared locks first, then exclusive ones: they
// stop different things), root's repair and root's removal of the
// installation each end, well within a minute, and the removal leaves
// neither the queue nor the system's record.
TEST_F(UsersApart, NoLockOfAUserHoldsUpRootsRepairOrRemoval) {
  const auto& alice = users[0];
  const auto& bob = users[1];
  const std::vector<std::string> repair = {BinPath("sparlo-install"), "--system", root, "--cups", "--backend-folder",
                                           cups.BackendFolder()},
                                 removal = {BinPath("sparlo-install"), "--uninstall", "--backend-folder",
                                            cups.BackendFolder(), "--cache-folder", cups.Folder() + "/cache"};
  const auto queues = [this] {
    const std::string out = folder + "/lpstat.out";
    RunProgram({"lpstat", "-h", cups.Server(), "-v"}, "", out, true);
    return ReadFile(out);
  };
  for (const char* kind : {"shared", "exclusive"}) {
    SCOPED_TRACE(std::string("Bob's locks are ") + kind);
    if (std::string(kind) == "exclusive") InstallForEveryUser();
    JoinPrintService();
    const int hers = Lp(alice, {"-d", "Tovik_Sparlo", "-t", "Her memo", document});
    ASSERT_NE(hers, 0) << LpSaid();
    EXPECT_EQ(Follow(hers).end, platform::cups::JobEnd::Completed);
    WaitForTheJobsOf(cups.Socket());

    Holding holding(bob, folder, kHoldEveryLock, {kind, root});
    const std::string held = holding.Held();
    EXPECT_NE(held.find(" locks on "), std::string::npos) << ReadFile(folder + "/hold.out");
    const auto ends = [&](const std::string& what, const std::vector<std::string>& argv) {
      SCOPED_TRACE(what + " while Bob holds " + held);
      const std::string out = folder + "/" + what + ".out";
      testing_support::RunningProgram run(argv, out);
      const std::optional<int> status = run.WaitForExit();
      EXPECT_TRUE(status.has_value()) << "still running: " << ReadFile(out);
      EXPECT_EQ(status.value_or(-1), 0) << ReadFile(out);
    };
    ends("repair", repair);
    EXPECT_NE(queues().find("device for Tovik_Sparlo"), std::string::npos) << queues();
    ends("removal", removal);
    EXPECT_EQ(queues().find("Tovik_Sparlo"), std::string::npos) << queues();
    EXPECT_FALSE(fs::exists(record));
  }
}

// Root removed the statistics database to start afresh, and Bob holds the
// lock of the database's set-up (a named mutex of every user's): first on
// root's file, which an installation made before let every user open, then
// on a file of his own at its name. Each time root's repair sets up a
// database of root's own all the same, at once, and uses nothing of Bob's:
// the lock's file is root's alone afterwards, and Alice's next job is
// booked in the new database.
TEST_F(UsersApart, NoLockOfAUserKeepsRootsRepairFromSettingUpTheStatistics) {
  const auto& alice = users[0];
  const auto& bob = users[1];
  const std::string lock = root + "/sync/global/TarvoDBUtils.SetupDatabase.mutex";
  const std::string database = root + "/Users/Public/Documents/Ulmer/Sparlo/Sparlo.sdf";
  for (const char* whose : {"root's, every user's to open", "his own"}) {
    SCOPED_TRACE(std::string("the lock's file is ") + whose);
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(database + suffix);
    if (std::string(whose) == "his own")
      fs::remove(lock);
    else
      ASSERT_EQ(::chmod(lock.c_str(), 0666), 0);
    Holding holding(bob, folder, kHoldMutex, {lock});
    EXPECT_EQ(holding.Held(), "held\n") << ReadFile(folder + "/hold.out");
    const std::string out = folder + "/repair.out";
    EXPECT_EQ(RunProgram({BinPath("sparlo-install"), "--system", root}, "", out, true), 0) << ReadFile(out);
    holding.Release();
    uid_t owner = 1;
    unsigned mode = 0;
    Owned(database, owner, mode);
    EXPECT_EQ(owner, 0u);
    EXPECT_EQ(mode, 0666u);
    Owned(lock, owner, mode);
    EXPECT_EQ(owner, 0u);
    EXPECT_EQ(mode, 0600u);
    ASSERT_EQ(Run(alice, {"spool", "print", "-p", "Tovik Sparlo", "-d", "memo", document}), 0)
        << ReadFile(folder + "/last.out");
    EXPECT_EQ(Booked(), alice.name + "|1\n");
  }
}

// Alice holds the lock of her own spool folder for good. Root's look at
// every user's jobs lists her waiting job at once, and root's cancel of it
// ends within seconds, saying that her folder is in use; once she lets go,
// root cancels it.
TEST_F(UsersApart, AUsersLockOnTheirSpoolFolderHoldsUpRootsCommandsOnlyForAWhile) {
  const auto& alice = users[0];
  const std::string locked = folder + "/locked";
  fs::create_directories(locked);
  ASSERT_EQ(RunProgram({BinPath("spool"), "add-printer", "Locked", "--folder", locked + "/out"}), 0);
  EXPECT_EQ(Run(alice, {"spool", "print", "-p", "Locked", document}), 1);  // it waits: the folder cannot be written
  EXPECT_EQ(Run(alice, {"spool", "jobs"}), 0);
  const std::vector<std::string> hers = ListedIds(folder + "/last.out");
  ASSERT_EQ(hers.size(), 1u) << ReadFile(folder + "/last.out");

  Holding holding(alice, folder, kHoldOneFile, {Profile(alice) + "/spool/spool.lock"});
  EXPECT_EQ(holding.Held(), "held\n") << ReadFile(folder + "/hold.out");
  const auto bounded = [](const std::vector<std::string>& argv, const std::string& out) {
    testing_support::RunningProgram run(argv, out);
    const std::optional<int> status = run.WaitForExit();
    EXPECT_TRUE(status.has_value()) << "still running: " << ReadFile(out);
    return status.value_or(-1);
  };
  const std::string out = folder + "/root.out";
  EXPECT_EQ(bounded({BinPath("spool"), "jobs"}, out), 0) << ReadFile(out);
  EXPECT_EQ(ListedIds(out), hers);
  EXPECT_EQ(bounded({BinPath("spool"), "cancel", hers[0]}, out), 1);
  EXPECT_NE(ReadFile(out).find("cannot cancel job " + hers[0] + ": The requested resource is in use."),
            std::string::npos)
      << ReadFile(out);
  holding.Release();

  EXPECT_EQ(RunProgram({BinPath("spool"), "cancel", hers[0]}, "", out, true), 0) << ReadFile(out);
  EXPECT_EQ(RunProgram({BinPath("spool"), "jobs"}, "", out), 0);
  EXPECT_EQ(ListedIds(out), std::vector<std::string>{});
}

// An installation of one user, made through sudo and joined to the print
// service: the machine root in that user's home is theirs alone. Their jobs
// print and are booked there; another user reads none of it (the
// statistics, the machine's settings) and cannot print into it.
class APerUserInstallation : public setup_tests::SystemInstallation {
 protected:
  void SetUp() override { Prepare(); }
};

TEST_F(APerUserInstallation, IsReadableByItsUserAlone) {
  const auto& alice = users[0];
  const auto& bob = users[1];
  cups.AddCaptureQueue("Capture");
  fs::permissions(alice.home, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);  // as many homes are
  setenv("SUDO_USER", alice.name.c_str(), 1);
  const std::string out = folder + "/install.out";
  const int installed =
      RunProgram({BinPath("sparlo-install"), "--cups", "--backend-folder", cups.BackendFolder()}, "", out, true);
  unsetenv("SUDO_USER");
  ASSERT_EQ(installed, 0) << ReadFile(out);
  const std::string mine = alice.home + "/.local/share/tovik-sparlo";
  uid_t owner = 0;
  unsigned mode = 0;
  Owned(mine, owner, mode);
  EXPECT_EQ(owner, alice.uid);
  EXPECT_EQ(mode, 0700u);
  for (const char* setting : {"TargetPrinterName REG_SZ Capture", "ShowDialog REG_DWORD 0"}) {
    std::istringstream words(setting);
    std::string name, type, value;
    words >> name >> type >> value;
    ASSERT_EQ(Run(alice, {"reg", "add", "HKCU\\SOFTWARE\\Ulmer\\Sparlo", "/v", name, "/t", type, "/d", value, "/f"}), 0)
        << ReadFile(folder + "/last.out");
  }

  const int hers = Lp(alice, {"-d", "Tovik_Sparlo", "-t", "Alices memo", document});
  ASSERT_NE(hers, 0) << LpSaid();
  const platform::cups::JobOutcome outcome = Follow(hers);
  EXPECT_EQ(outcome.end, platform::cups::JobEnd::Completed) << outcome.message;
  const int his = Lp(bob, {"-d", "Tovik_Sparlo", "-t", "Bobs memo", document});
  ASSERT_NE(his, 0) << LpSaid();
  EXPECT_EQ(Follow(his).end, platform::cups::JobEnd::Aborted);

  EXPECT_EQ(Arrived(), std::vector<std::string>{alice.name + ": Alices memo"});
  const std::string statistics = mine + "/Users/Public/Documents/Ulmer/Sparlo/Sparlo.sdf";
  EXPECT_EQ(setup_tests::Rows(statistics, "select u.UserName from UsageHistory h join Users u on u.UserID = h.UserID"),
            alice.name + "\n");
  for (const std::string& file : {statistics, mine + "/registry/HKLM.hive"}) {
    EXPECT_TRUE(Reads(alice, file)) << file;
    EXPECT_FALSE(Reads(bob, file)) << file;
  }
}

}  // namespace

