// The queue is root's: whatever a user's own processes do (stop, block on
// the user's own files), the queue waits for them no longer than its hold
// time, and root's cancel ends every process of a job; a backend that the
// print service runs as its own account prints no other user's job; a repair
// of the installation, or the print service stopping a job to run it again,
// costs no job; a job that a crashed print service left held is let go by the
// next job of anyone. Real Linux users and a print service of the test's own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "gated_ghostscript.h"
#include "system_installation.h"
#include "testing/cups_job_programs.h"
#include "testing/patience.h"
#include "testing/registry_values.h"
#include "testing/running_program.h"
#include "testing/talking_program.h"

namespace fs = std::filesystem;
using platform::cups::JobEnd;
using platform::cups::JobStage;
using testing_support::ReadFile;
using testing_support::RunAs;
using testing_support::WaitUntil;
using testing_support::WriteFile;

namespace {

class RootsQueue : public setup_tests::SystemInstallation {
 protected:
  void SetUp() override {
    SystemInstallation::SetUp();
    if (IsSkipped()) return;
    JoinPrintService();
    testing_support::SetRegistryNumber(win::HKEY_LOCAL_MACHINE, "SOFTWARE\\Tovik\\Platform", "QueueHoldTime", 1);
  }
  void TearDown() override {
    gate.reset();
    SystemInstallation::TearDown();
  }

  // Alice's Ghostscript waits at a gate until the test opens it.
  void GateHerGhostscript() {
    gate = std::make_unique<setup_tests::GatedGhostscript>(folder, users[0].uid);
    ASSERT_TRUE(gate->Made());
  }
  // How a job ended (the scheduler's state polled; the patience is a safety net).
  static platform::cups::JobOutcome Ended(int id) {
    platform::cups::JobStatus status;
    WaitUntil([&] { return (status = platform::cups::LookAtJob(id)).stage == JobStage::Ended; });
    return status.outcome;
  }
  // The processes of a user's account, with their command lines.
  static std::vector<std::string> ProcessesOf(uid_t uid) {
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
      struct stat st {};
      const std::string name = entry.path().filename();
      if (name.find_first_not_of("0123456789") != std::string::npos || ::stat(entry.path().c_str(), &st) != 0 ||
          st.st_uid != uid)
        continue;
      std::string command = ReadFile(entry.path() / "cmdline");
      for (char& c : command)
        if (c == '\0') c = ' ';
      if (!command.empty()) found.push_back(name + ": " + command);
    }
    return found;
  }
  // The pid of a user's job program (not the follower of hand-overs).
  pid_t JobProgramOf(const platform::LinuxAccount& user) {
    for (const pid_t pid : testing_support::JobProgramsOf(cups.Socket())) {
      struct stat st {};
      const std::string proc = "/proc/" + std::to_string(pid);
      const std::string command = ReadFile(proc + "/cmdline");
      if (::stat(proc.c_str(), &st) == 0 && st.st_uid == user.uid && command.find("--follow") == std::string::npos &&
          fs::read_symlink(proc + "/exe").filename() == "tovik-sparlo-job")
        return pid;
    }
    return 0;
  }
  // Whether a processor of the user's waits at the gate.
  bool RendersAtTheGate(const platform::LinuxAccount& user) {
    for (const std::string& process : ProcessesOf(user.uid))
      if (process.find("gs-wrapper/gs") != std::string::npos) return true;
    return false;
  }
  // The command of a user (root included) on the print service's local socket.
  void AsUser(const platform::LinuxAccount& user, std::vector<std::string> argv) {
    EXPECT_EQ(RunAs(user, argv, {"PATH=/usr/bin:/bin", "HOME=" + user.home}, folder + "/as.out"), 0)
        << ReadFile(folder + "/as.out");
  }
  std::string HerLog() const { return ReadFile(Profile(users[0]) + "/AppData/Roaming/Ulmer/Sparlo/Sparlo.log"); }

  std::unique_ptr<setup_tests::GatedGhostscript> gate;
};

// Alice stops her own job program as her document renders (she may: it runs
// as her). Bob's page behind it prints all the same: the queue's clock is
// root's. Root's cancel of her job then ends every process of it, and
// nothing of hers prints or is booked.
TEST_F(RootsQueue, AUserWhoStopsHerJobProgramHoldsUpNobodyAndRootsCancelEndsAllOfHerJob) {
  const auto& alice = users[0];
  const auto& bob = users[1];
  GateHerGhostscript();
  const int hers = Lp(alice, {"-d", "Tovik_Sparlo", "-t", "Stopped", document});
  ASSERT_NE(hers, 0) << LpSaid();
  pid_t program = 0;
  ASSERT_TRUE(WaitUntil([&] { return (program = JobProgramOf(alice)) != 0 && RendersAtTheGate(alice); }));
  AsUser(alice, {"kill", "-STOP", std::to_string(program)});

  const int his = Lp(bob, {"-d", "Tovik_Sparlo", "-t", "His memo", document});
  ASSERT_NE(his, 0) << LpSaid();
  EXPECT_EQ(Ended(his).end, JobEnd::Completed);
  EXPECT_EQ(platform::cups::LookAtJob(hers).stage, JobStage::Held);

  AsUser(*platform::LookUpAccount("root"), {"cancel", "-h", cups.Socket(), std::to_string(hers)});
  EXPECT_EQ(Ended(hers).end, JobEnd::Cancelled);
  std::vector<std::string> left;
  EXPECT_TRUE(WaitUntil([&] { return (left = ProcessesOf(alice.uid)).empty(); }))
      << testing::PrintToString(left);
  EXPECT_EQ(Arrived(), (std::vector<std::string>{bob.name + ": His memo"}));
  EXPECT_EQ(Booked(), bob.name + "|1\n");
}

// Alice holds her own settings (her hive) locked, with both kinds of lock,
// and prints: Bob's page behind hers prints, and her job fails, saying which
// file it could not read, without waiting for her.
TEST_F(RootsQueue, AUserWhoHoldsHerOwnSettingsHoldsUpNobodyAndHerJobSaysWhichFile) {
  const auto& alice = users[0];
  const auto& bob = users[1];
  ASSERT_EQ(Run(alice, {"reg", "query", "HKCU\\SOFTWARE\\Ulmer\\Sparlo"}), 0);  // her settings, on her first use
  const std::string hive = Profile(alice) + "/user.hive";
  ASSERT_TRUE(fs::exists(hive));
  const std::string holder = WriteFile(folder + "/hold.py", R"(import fcntl, os, sys
fd = os.open(sys.argv[1], os.O_RDWR)
fcntl.flock(fd, fcntl.LOCK_EX)
fcntl.lockf(fd, fcntl.LOCK_EX)
for line in sys.stdin:
    print("held", flush=True)
)");
  ::chmod(holder.c_str(), 0644);
  testing_support::TalkingProgram held({"python3", holder, hive}, &alice, {"PATH=/usr/bin:/bin"});
  ASSERT_EQ(held.Ask("hold"), "held");

  const int hers = Lp(alice, {"-d", "Tovik_Sparlo", "-t", "Held settings", document});
  ASSERT_NE(hers, 0) << LpSaid();
  const int his = Lp(bob, {"-d", "Tovik_Sparlo", "-t", "His memo", document});
  ASSERT_NE(his, 0) << LpSaid();
  EXPECT_EQ(Ended(his).end, JobEnd::Completed);
  const platform::cups::JobOutcome outcome = Ended(hers);
  EXPECT_EQ(outcome.end, JobEnd::Aborted);
  EXPECT_NE(outcome.message.find(hive), std::string::npos) << outcome.message;
  held.End();
  EXPECT_EQ(Arrived(), (std::vector<std::string>{bob.name + ": His memo"}));
}

// An administrator opened the backend folder to everyone (`chmod -R 755`):
// the print service then runs the queue's backend as its own account, which
// may print only its own jobs. Alice's job ends aborted, saying what to
// mend; nothing of it is printed, and nothing runs as the print service's
// account.
TEST_F(RootsQueue, ABackendThePrintServiceRunsAsItsOwnAccountPrintsNoOtherUsersJob) {
  const auto& alice = users[0];
  for (const std::string& file : {"tovik-sparlo", "tovik-sparlo.machine-root"})
    fs::permissions(cups.BackendFolder() + "/" + file, fs::perms::owner_all | fs::perms::group_read |
                                                           fs::perms::group_exec | fs::perms::others_read |
                                                           fs::perms::others_exec);
  const int hers = Lp(alice, {"-d", "Tovik_Sparlo", "-t", "Her memo", document});
  ASSERT_NE(hers, 0) << LpSaid();
  const platform::cups::JobOutcome outcome = Ended(hers);
  EXPECT_EQ(outcome.end, JobEnd::Aborted);
  EXPECT_NE(outcome.message.find("must be root's, mode 0700"), std::string::npos) << outcome.message;
  EXPECT_TRUE(Arrived().empty());
  EXPECT_FALSE(fs::exists(root + "/Users/lp/AppData/Roaming/Ulmer/Sparlo/Sparlo.log"));
  EXPECT_TRUE(fs::is_empty(root + "/Printers/Sparlo PDF"));
}

// Root repairs the installation (with the print service) while Alice's
// document renders in the queue: the queue, unchanged, is left alone, and
// her job prints once, booked once. Then the print service stops her next
// job half-way to run it again (its queue's printer description was sent
// again): the job is no cancel, runs again and prints once, and her log
// says why its rendering stopped.
TEST_F(RootsQueue, ARepairOrARestartOfItsJobByThePrintServiceCostsNoJob) {
  const auto& alice = users[0];
  testing_support::SetRegistryNumber(win::HKEY_LOCAL_MACHINE, "SOFTWARE\\Tovik\\Platform", "QueueHoldTime", 3600);
  GateHerGhostscript();
  const int first = Lp(alice, {"-d", "Tovik_Sparlo", "-t", "First", document});
  ASSERT_NE(first, 0) << LpSaid();
  ASSERT_TRUE(WaitUntil([&] { return RendersAtTheGate(alice); }));
  const std::string out = folder + "/repair.out";
  EXPECT_EQ(testing_support::RunProgram({testing_support::BinPath("sparlo-install"), "--system", root, "--cups",
                                         "--backend-folder", cups.BackendFolder()},
                                        "", out, true),
            0)
      << ReadFile(out);
  EXPECT_TRUE(gate->Open(1));
  EXPECT_EQ(Ended(first).end, JobEnd::Completed) << cups.JobLog();
  // Booked by its own follower, which the job program, replaced by the
  // repair while it ran, still starts.
  EXPECT_EQ(Booked(), alice.name + "|1\n") << HerLog();
  gate->Install();  // the repair set the machine's Ghostscript again

  const int second = Lp(alice, {"-d", "Tovik_Sparlo", "-t", "Second", document});
  ASSERT_NE(second, 0) << LpSaid();
  ASSERT_TRUE(WaitUntil([&] { return RendersAtTheGate(alice); })) << cups.JobLog() << HerLog();
  AsUser(*platform::LookUpAccount("root"), {"lpadmin", "-h", cups.Socket(), "-p", "Tovik_Sparlo", "-P",
                                             cups.Folder() + "/etc/ppd/Tovik_Sparlo.ppd"});
  EXPECT_TRUE(gate->Open(3));
  EXPECT_EQ(Ended(second).end, JobEnd::Completed) << cups.JobLog();
  EXPECT_EQ(Arrived(), (std::vector<std::string>{alice.name + ": First", alice.name + ": Second"}));
  EXPECT_EQ(Booked(), alice.name + "|1\n" + alice.name + "|1\n");
  const std::string again = "Job " + std::to_string(second) + " of the print service: stopped by the print service, "
                            "which runs the job again";
  EXPECT_NE(HerLog().find(again), std::string::npos) << HerLog();
  EXPECT_EQ(HerLog().find("Job " + std::to_string(first) + " of the print service: stopped"), std::string::npos)
      << HerLog();
}

// Alice's document renders apart while Bob's page prints; the print
// service restarts meanwhile (it saves her job held), her rendering ends and
// her job completes; then the print service crashes and comes back with
// her job held as it saved it. Bob's next job lets it go, and it ends as it
// went: completed, printed once.
TEST_F(RootsQueue, AJobACrashedPrintServiceLeftHeldIsLetGoByAnotherUsersNextJob) {
  const auto& alice = users[0];
  const auto& bob = users[1];
  GateHerGhostscript();
  const int hers = Lp(alice, {"-d", "Tovik_Sparlo", "-t", "Hers", document});
  ASSERT_NE(hers, 0) << LpSaid();
  const int his = Lp(bob, {"-d", "Tovik_Sparlo", "-t", "His memo", document});
  ASSERT_NE(his, 0) << LpSaid();
  EXPECT_EQ(Ended(his).end, JobEnd::Completed);
  ASSERT_EQ(platform::cups::LookAtJob(hers).stage, JobStage::Held);
  cups.Restart();
  ASSERT_EQ(platform::cups::LookAtJob(hers).stage, JobStage::Held);
  EXPECT_TRUE(gate->Open());
  EXPECT_EQ(Ended(hers).end, JobEnd::Completed);
  const std::vector<std::string> printed{bob.name + ": His memo", alice.name + ": Hers"};
  ASSERT_EQ(Arrived(), printed);  // once her target's job has ended
  cups.Crash(false);
  ASSERT_EQ(platform::cups::LookAtJob(hers).stage, JobStage::Held);

  const int next = Lp(bob, {"-d", "Tovik_Sparlo", "-t", "His next", document});
  ASSERT_NE(next, 0) << LpSaid();
  EXPECT_EQ(Ended(next).end, JobEnd::Completed);
  EXPECT_EQ(Ended(hers).end, JobEnd::Completed);
  EXPECT_EQ(Arrived(), (std::vector<std::string>{printed[0], printed[1], bob.name + ": His next"}));
}

// Root removes the installation while Alice's document renders in the
// queue: her job ends with the queue, nothing of it runs on, and her log
// says what became of it.
TEST_F(RootsQueue, ARemovalWithAJobRenderingSaysSoInItsUsersLog) {
  const auto& alice = users[0];
  GateHerGhostscript();
  testing_support::SetRegistryNumber(win::HKEY_LOCAL_MACHINE, "SOFTWARE\\Tovik\\Platform", "QueueHoldTime", 3600);
  const int hers = Lp(alice, {"-d", "Tovik_Sparlo", "-t", "Removed", document});
  ASSERT_NE(hers, 0) << LpSaid();
  ASSERT_TRUE(WaitUntil([&] { return RendersAtTheGate(alice); }));
  const std::string out = folder + "/uninstall.out";
  ASSERT_EQ(testing_support::RunProgram({testing_support::BinPath("sparlo-install"), "--uninstall", "--backend-folder",
                                         cups.BackendFolder()},
                                        "", out, true),
            0)
      << ReadFile(out);
  std::vector<std::string> left;
  EXPECT_TRUE(WaitUntil([&] { return (left = ProcessesOf(alice.uid)).empty(); })) << testing::PrintToString(left);
  EXPECT_NE(HerLog().find("Job " + std::to_string(hers) + " of the print service: cancelled, since the print service "),
            std::string::npos)
      << HerLog();
  EXPECT_TRUE(Arrived().empty());
}

}  // namespace
