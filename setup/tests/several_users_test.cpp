// One installation for every user of the computer, with two real Linux users
// (made for the test when it runs as root): each prints, with `spool print`
// and from applications through the print service, neither reads what is the
// other's, neither controls the other's jobs, an administrator does, and the
// statistics viewer shows each their own rows.
#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "system_installation.h"
#include "testing/running_program.h"

namespace fs = std::filesystem;
using testing_support::BinPath;
using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::WriteFile;

namespace {

class SeveralUsers : public setup_tests::SystemInstallation {
 protected:
  std::string Programs() const { return root + "/Program Files/Tovik Sparlo/"; }

  // A program of the installation that `user` runs in a session of theirs.
  std::unique_ptr<testing_support::RunningProgram> Start(const platform::LinuxAccount& user, const std::string& program,
                                                         const std::string& argument) {
    std::vector<std::string> argv{"/usr/bin/setpriv", "--reuid=" + std::to_string(user.uid),
                                  "--regid=" + std::to_string(user.gid), "--init-groups", "/usr/bin/env", "-i"};
    for (const std::string& variable : SessionEnvironment(user)) argv.push_back(variable);
    argv.push_back(Programs() + program);
    argv.push_back(argument);
    return std::make_unique<testing_support::RunningProgram>(argv, folder + "/" + program + "-" + user.name + ".out");
  }
  // The program a process runs ("… (deleted)" once its file was replaced).
  static std::string ProgramOf(int pid) {
    char target[PATH_MAX];
    const ssize_t n = ::readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), target, sizeof target);
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
  }
  // Whether a process of a desktop program has its window up: it listens for
  // the messages of its user's other programs.
  static bool HasItsWindow(int pid) {
    std::ifstream sockets("/proc/net/unix");
    const std::string own = "/" + std::to_string(pid);
    for (std::string line; std::getline(sockets, line);)
      if (line.find("tovik-sparlo-window/") != std::string::npos && line.ends_with(own)) return true;
    return false;
  }

  // The job lines of the last spool jobs (a notice that the print service
  // cannot be reached, on standard error, is no job).
  std::string ListedJobs() {
    std::string jobs;
    std::istringstream lines(ReadFile(folder + "/last.out"));
    for (std::string line; std::getline(lines, line);)
      if (line.find('\t') != std::string::npos) jobs += line + "\n";
    return jobs;
  }
  // What `user` owns in the machine root and in their home folder, by path:
  // files 0600 and folders 0700 that `other` cannot read; in the machine
  // root, only printed documents.
  std::set<std::string> LeftPrivately(const platform::LinuxAccount& user, const platform::LinuxAccount& other) {
    std::set<std::string> left;
    for (const std::string& top : {root, user.home})
      for (const auto& entry : fs::recursive_directory_iterator(top)) {
        uid_t owner = 0;
        unsigned mode = 0;
        const std::string path = Owned(entry.path(), owner, mode);
        if (owner != user.uid) continue;
        left.insert(path);
        SCOPED_TRACE(path);
        if (top == root) {
          EXPECT_EQ(entry.path().parent_path(), root + "/Printers/Sparlo PDF");
        }
        EXPECT_EQ(mode, entry.is_directory() ? 0700u : 0600u);
        if (entry.is_regular_file()) {
          EXPECT_FALSE(Reads(other, path));
        }
      }
    return left;
  }
};

TEST_F(SeveralUsers, EachPrintsPrivatelyAndControlsOnlyTheirOwnJobs) {
  const auto& alice = users[0];
  const auto& bob = users[1];
  SetDefault("Sparlo", "LogLevel", "REG_DWORD", "0");  // every job leaves its log
  // Bob's memo has two pages, Alice's one.
  const std::string twoPages = WriteFile(folder + "/two.ps", ReadFile(document) + ReadFile(document).substr(4));
  fs::permissions(twoPages, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  for (const auto* user : {&alice, &bob})
    ASSERT_EQ(Run(*user, {"spool", "print", "-p", "Tovik Sparlo", "-d", "memo of " + user->name,
                          user == &alice ? document : twoPages}),
              0)
        << ReadFile(folder + "/last.out");

  // What each one's job left is theirs alone: their settings, their folder
  // with its log and their queue in their profile folder at home.
  for (const auto* user : {&alice, &bob}) {
    const std::set<std::string> left = LeftPrivately(*user, user == &alice ? bob : alice);
    for (const std::string& expected : {Profile(*user), Profile(*user) + "/user.hive", Profile(*user) + "/spool",
                                        Profile(*user) + "/AppData/Roaming/Ulmer/Sparlo/Sparlo.log"})
      EXPECT_EQ(left.count(expected), 1u) << expected;
    EXPECT_TRUE(Reads(*user, Profile(*user) + "/user.hive"));
  }
  // Each one's printed document is theirs alone.
  std::vector<std::string> documents;
  for (const auto& entry : fs::directory_iterator(root + "/Printers/Sparlo PDF")) documents.push_back(entry.path());
  ASSERT_EQ(documents.size(), 2u);
  for (const auto* user : {&alice, &bob}) {
    uid_t owner = 0;
    unsigned mode = 0;
    for (const auto& pdf : documents) {
      Owned(pdf, owner, mode);
      EXPECT_EQ(mode, 0600u);
      EXPECT_EQ(Reads(*user, pdf), owner == user->uid);
      // Each user's log names the file of their document, nobody else's.
      const std::string log = ReadFile(Profile(*user) + "/AppData/Roaming/Ulmer/Sparlo/Sparlo.log");
      EXPECT_EQ(log.find("The target printer Sparlo PDF wrote the document to " + pdf + ".") != std::string::npos,
                owner == user->uid)
          << log;
    }
  }

  // A job that waits in error (its printer's folder cannot be written) is
  // its user's: the other neither sees nor cancels it; root, an
  // administrator of the installation, does.
  const std::string locked = folder + "/locked";
  fs::create_directories(locked);
  ASSERT_EQ(RunProgram({BinPath("spool"), "add-printer", "Locked", "--folder", locked + "/out"}), 0);
  EXPECT_EQ(Run(alice, {"spool", "print", "-p", "Locked", "-d", "Alices letter", document}), 1);
  EXPECT_EQ(Run(alice, {"spool", "jobs"}), 0);
  const std::string listed = ListedJobs();
  ASSERT_NE(listed.find("Alices letter"), std::string::npos) << listed;
  const std::string id = listed.substr(0, listed.find('\t'));
  EXPECT_EQ(Run(bob, {"spool", "jobs"}), 0);
  EXPECT_EQ(ListedJobs(), "");
  EXPECT_EQ(Run(bob, {"spool", "cancel", id}), 1);
  EXPECT_EQ(Run(bob, {"spool", "print", "-p", "Tovik Sparlo", "-u", alice.name, document}), 1);
  EXPECT_NE(ReadFile(folder + "/last.out").find("only an administrator may print for another user"), std::string::npos);
  EXPECT_EQ(RunProgram({BinPath("spool"), "cancel", id}), 0);
  EXPECT_EQ(Run(alice, {"spool", "jobs"}), 0);
  EXPECT_EQ(ListedJobs(), "");

  // The statistics viewer: a user sees their own row and counts their own
  // pages, an administrator everyone's.
  fs::permissions(folder, fs::perms::all | fs::perms::sticky_bit);  // what it shows is written by each user
  auto view = [&](const std::string& who) {
    const std::string dump = folder + "/" + who + ".dump", shot = folder + "/" + who + ".png";
    script = WriteFile(folder + "/" + who + ".script",
                       "wait TPelnorStatMainForm\ndump chartUsageSummary " + dump + "\ngrab TPelnorStatMainForm " +
                           folder + "/" + who + "-summary.png\nclick BitBtnMoreDetails\ndump cbUsers " + dump +
                           "\ngrab TPelnorStatMainForm " + shot + "\nclose TPelnorStatMainForm\n");
    return dump;
  };
  auto keepShots = [&](const std::string& who) {
    for (const char* page : {"-summary", ""})
      fs::copy_file(folder + "/" + who + page + ".png",
                    BinPath("../screenshots/several_users_viewer_of_" + who + (*page == 0 ? "_history" : "_summary") +
                            ".png"),
                    fs::copy_options::overwrite_existing);
  };
  fs::create_directories(BinPath("../screenshots"));
  std::string dump = view("alice");
  ASSERT_EQ(Run(alice, {"PelnorStat"}), 0) << ReadFile(folder + "/last.out");
  EXPECT_NE(ReadFile(dump).find("chartUsageSummary.series.Page Count=1 0 0 0\n"), std::string::npos) << ReadFile(dump);
  EXPECT_NE(ReadFile(dump).find("cbUsers.items=" + alice.name + "\n"), std::string::npos) << ReadFile(dump);
  keepShots("alice");
  dump = view("administrator");
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("XDG_RUNTIME_DIR", (folder + "/run-root").c_str(), 1);
  fs::create_directories(folder + "/run-root");
  fs::permissions(folder + "/run-root", fs::perms::owner_all);
  setenv("SPARLO_UI_SCRIPT", script.c_str(), 1);
  ASSERT_EQ(RunProgram({BinPath("PelnorStat")}, "", folder + "/root-viewer.out", true), 0)
      << ReadFile(folder + "/root-viewer.out");
  unsetenv("SPARLO_UI_SCRIPT");
  EXPECT_NE(ReadFile(dump).find("chartUsageSummary.series.Page Count=3 0 0 0\n"), std::string::npos) << ReadFile(dump);
  EXPECT_NE(ReadFile(dump).find("cbUsers.items=All|" + alice.name + "|" + bob.name + "\n"), std::string::npos)
      << ReadFile(dump);
  keepShots("administrator");
}

// Jobs from applications: `lp` of each user reaches the installation for
// every user through the print service, runs as that user, shows the per-job
// dialog on that user's desktop (Alice has a session, Bob none) and arrives
// at the target, booked to its user. Everything a job of Alice leaves is hers
// alone (files 0600, folders 0700; the spooler's own lock and job counter are
// every user's), and Bob reads none of it.
TEST_F(SeveralUsers, JobsFromApplicationsRunAsTheirUsersOnTheirDesktopsAndLeaveNothingAnotherReads) {
  const auto& alice = users[0];
  const auto& bob = users[1];
  JoinPrintService();
  SetDefault("Sparlo", "ShowDialog", "REG_DWORD", "1");
  SetDefault("Sparlo", "LogLevel", "REG_DWORD", "0");  // every job leaves its log
  SetDefault("HeskPort", "LogLevel", "REG_DWORD", "0");
  // The configuration program's stand-in writes down whose desktop its dialog is on.
  const std::string dialogs = folder + "/dialogs";
  fs::create_directories(dialogs);
  fs::permissions(dialogs, fs::perms::all | fs::perms::sticky_bit);
  const std::string program = root + "/Program Files/Tovik Sparlo/Sparlo";
  WriteFile(program, "#!/bin/sh\necho \"$1 DISPLAY=${DISPLAY-none}\" > '" + dialogs + "/'\"$(/usr/bin/id -un)\"\n");
  fs::permissions(program, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
  // Alice's session: the configuration program keeps its display in her hive.
  ASSERT_EQ(Run(alice, {"reg", "add", "HKCU\\Volatile Environment", "/v", "DISPLAY", "/t", "REG_SZ", "/d", ":77", "/f"}),
            0)
      << ReadFile(folder + "/last.out");

  for (const auto* user : {&alice, &bob}) {
    SCOPED_TRACE(user->name);
    const int id = Lp(*user, {"-d", "Tovik_Sparlo", "-t", "letter of " + user->name, document});
    ASSERT_NE(id, 0) << LpSaid();
    const platform::cups::JobOutcome outcome = Follow(id);
    EXPECT_EQ(outcome.end, platform::cups::JobEnd::Completed) << outcome.message;
  }
  EXPECT_EQ(ReadFile(dialogs + "/" + alice.name), "/dialog DISPLAY=:77\n");
  EXPECT_EQ(ReadFile(dialogs + "/" + bob.name), "/dialog DISPLAY=none\n");
  EXPECT_EQ(Arrived(),
            (std::vector<std::string>{alice.name + ": letter of " + alice.name, bob.name + ": letter of " + bob.name}));
  EXPECT_EQ(Booked(), alice.name + "|1\n" + bob.name + "|1\n");

  const std::set<std::string> left = LeftPrivately(alice, bob);
  const std::string data = Profile(alice) + "/AppData/Roaming/Ulmer/Sparlo/";
  for (const std::string& expected : {Profile(alice) + "/user.hive", data + "Sparlo.log", data + "HeskWrite.cfg"})
    EXPECT_EQ(left.count(expected), 1u) << expected;
}

// A document that takes ever more memory (an array that grows for ever),
// sent by one user, is stopped at the machine's job-memory limit: its job
// ends aborted saying so, nothing of it printed or booked, and the job
// another user sent behind it prints. (The job-time limit only bounds the
// test where nothing bounds the memory.)
TEST_F(SeveralUsers, ADocumentThatTakesEverMoreMemoryIsStoppedAndAnotherUsersJobPrints) {
  const auto& alice = users[0];
  const auto& bob = users[1];
  JoinPrintService();
  for (const auto& [name, value] : {std::pair{"MaxJobMemory", "200"}, std::pair{"MaxJobTime", "120"}})
    ASSERT_EQ(RunProgram({BinPath("reg"), "add", "HKLM\\SOFTWARE\\Tovik\\Platform", "/v", name, "/t", "REG_DWORD",
                          "/d", value, "/f"},
                         "", folder + "/reg.out"),
              0);
  const std::string loop = WriteFile(folder + "/loop.ps", "%!PS\n/a null def { /a [ a 65536 array ] def } loop\n");
  const int eater = Lp(alice, {"-d", "Tovik_Sparlo", "-t", "Ever more", loop});
  ASSERT_NE(eater, 0) << LpSaid();
  const int memo = Lp(bob, {"-d", "Tovik_Sparlo", "-t", "Memo", document});
  ASSERT_NE(memo, 0) << LpSaid();
  const platform::cups::JobOutcome outcome = Follow(eater);
  EXPECT_EQ(outcome.end, platform::cups::JobEnd::Aborted);
  EXPECT_NE(outcome.message.find("The job needed more memory than the job-memory limit of 200 MB and was stopped."),
            std::string::npos)
      << outcome.message;
  EXPECT_EQ(Follow(memo).end, platform::cups::JobEnd::Completed);
  EXPECT_EQ(Arrived(), std::vector<std::string>{bob.name + ": Memo"});
  EXPECT_EQ(Booked(), bob.name + "|1\n");
}

// Root's removal of the installation ends every user's programs of it that
// run, whose files it removes: Bob's configuration program in his session,
// asked to end as the product's own uninstallation asks it, and Alice's
// statistics viewer. A repair before it replaced the files they run.
TEST_F(SeveralUsers, TheRemovalEndsEveryUsersRunningPrograms) {
  const auto& alice = users[0];
  const auto& bob = users[1];
  const std::string programs = Programs();
  const auto hisTray = Start(bob, "Sparlo", "/hide");
  const auto herViewer = Start(alice, "PelnorStat", "");
  ASSERT_TRUE(hisTray->WaitUntil([&] { return HasItsWindow(hisTray->Pid()); }))
      << ReadFile(folder + "/Sparlo-" + bob.name + ".out");
  ASSERT_TRUE(herViewer->WaitUntil([&] { return ProgramOf(herViewer->Pid()) == programs + "PelnorStat"; }))
      << ReadFile(folder + "/PelnorStat-" + alice.name + ".out");

  const std::string out = folder + "/install.out";
  ASSERT_EQ(RunProgram({BinPath("sparlo-install"), "--system", root}, "", out, true), 0) << ReadFile(out);
  EXPECT_EQ(ProgramOf(hisTray->Pid()), programs + "Sparlo (deleted)");
  ASSERT_EQ(RunProgram({BinPath("sparlo-install"), "--uninstall"}, "", out, true), 0) << ReadFile(out);
  EXPECT_FALSE(fs::exists(programs));
  EXPECT_EQ(hisTray->WaitForExit(), 0) << ReadFile(folder + "/Sparlo-" + bob.name + ".out");
  EXPECT_TRUE(herViewer->WaitForExit().has_value());
}

// The installer's own steps, which run as root, leave root no profile
// folder of the installation for every user: neither the installation, nor
// a repair, nor the removal. One that root's own use made (a setting of
// root's here) stays, as every user's does.
TEST_F(SeveralUsers, TheInstallersStepsLeaveRootNoProfileFolder) {
  const std::string home = std::getenv("HOME"), out = folder + "/install.out";
  const std::vector<std::string> repair = {BinPath("sparlo-install"), "--system", root},
                                 removal = {BinPath("sparlo-install"), "--uninstall"};
  EXPECT_FALSE(fs::exists(home + "/.local"));
  for (const auto& run : {repair, removal}) {
    ASSERT_EQ(RunProgram(run, "", out, true), 0) << ReadFile(out);
    EXPECT_FALSE(fs::exists(home + "/.local")) << run.back();
  }

  ASSERT_EQ(RunProgram(repair, "", out, true), 0) << ReadFile(out);
  ASSERT_EQ(RunProgram({BinPath("reg"), "add", "HKCU\\SOFTWARE\\Ulmer\\Sparlo", "/v", "SavingsPercentage", "/t",
                        "REG_DWORD", "/d", "40", "/f"},
                       "", out),
            0);
  const std::string profile = home + "/" + platform::kProfileInHome;
  ASSERT_TRUE(fs::exists(profile + "/user.hive"));
  for (const auto& run : {repair, removal}) {
    ASSERT_EQ(RunProgram(run, "", out, true), 0) << ReadFile(out);
    EXPECT_TRUE(fs::exists(profile + "/user.hive")) << run.back();
  }
}

// The installation is recorded (and marked) for every user, its machine's
// registry and program files and the folders of its users are root's to
// change and every user's to read (the print service account's own folder
// is made for it there), the folders every user writes into are shared and
// sticky, the usage statistics are in a folder of root's alone with files
// every user writes, and removing it forgets it.
TEST_F(SeveralUsers, TheInstallationForEveryUserIsRecordedSharedAndForgottenOnRemoval) {
  const auto& alice = users[0];
  EXPECT_EQ(ReadFile(record), root + "\n");
  const std::string statistics = root + "/Users/Public/Documents/Ulmer/Sparlo";
  const uid_t service = platform::LookUpAccount(platform::kPrintServiceAccount)->uid;
  const std::tuple<std::string, uid_t, unsigned> modes[] = {
      {root, 0, 0755},
      {root + "/for-every-user", 0, 0644},
      {root + "/registry/HKLM.hive", 0, 0600},
      {root + "/registry/HKLM.hive.view", 0, 0644},
      {root + "/registry/users", 0, 0755},
      {root + "/Users", 0, 0755},
      {root + "/Users/lp", service, 0700},
      {root + "/Program Files/Tovik Sparlo/PelnorRun", 0, 0755},
      {root + "/Printers/Sparlo PDF", 0, 01777},
      {root + "/sync/global", 0, 01777},
      {statistics, 0, 0755},
      {statistics + "/Sparlo.sdf", 0, 0666},
      {statistics + "/Sparlo.sdf-wal", 0, 0666},
      {statistics + "/Sparlo.sdf-shm", 0, 0666},
      {statistics + "/Sparlo.ssf", 0, 0644},
      {statistics + "/Sparlo.log", 0, 0600},
  };
  for (const auto& [path, expectedOwner, expectedMode] : modes) {
    SCOPED_TRACE(path);
    uid_t owner = 1;
    unsigned mode = 0;
    Owned(path, owner, mode);
    EXPECT_EQ(owner, expectedOwner);
    EXPECT_EQ(mode, expectedMode);
  }
  const std::string key = "HKLM\\SOFTWARE\\Ulmer\\Sparlo";
  EXPECT_EQ(Run(alice, {"reg", "query", key, "/v", "InstallDir"}), 0) << ReadFile(folder + "/last.out");
  EXPECT_NE(ReadFile(folder + "/last.out").find(root + "/Program Files/Tovik Sparlo/"), std::string::npos);
  EXPECT_NE(Run(alice, {"reg", "add", key, "/v", "InstallDir", "/t", "REG_SZ", "/d", "/tmp/x", "/f"}), 0);
  EXPECT_EQ(Run(alice, {"sparlo-install"}), 1);
  EXPECT_NE(ReadFile(folder + "/last.out").find("installed for every user of this computer"), std::string::npos);
  EXPECT_EQ(Run(alice, {"sparlo-install", "--system", folder + "/mine"}), 1);
  EXPECT_NE(ReadFile(folder + "/last.out").find("run it as root"), std::string::npos);

  // A link a user left in a shared folder leads the removal nowhere.
  const std::string precious = WriteFile(folder + "/precious/file", "kept");
  ASSERT_EQ(testing_support::RunAs(alice, {"ln", "-s", folder + "/precious", root + "/sync/global/link"},
                                   {"PATH=/usr/bin:/bin"}),
            0);
  ASSERT_EQ(RunProgram({BinPath("sparlo-install"), "--uninstall"}, "", folder + "/uninstall.out", true), 0);
  EXPECT_NE(ReadFile(folder + "/uninstall.out").find("no longer names it"), std::string::npos);
  EXPECT_FALSE(fs::exists(record));
  // The statistics and the printed documents stay; nothing else does (the
  // registry, the print service account's profile, the named objects).
  const std::set<std::string> stays = {"/Printers", "/Printers/Sparlo PDF", "/Users", "/Users/Public",
                                       "/Users/Public/Documents", "/Users/Public/Documents/Ulmer",
                                       "/Users/Public/Documents/Ulmer/Sparlo"};
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string path = entry.path().string().substr(root.size());
    EXPECT_TRUE(stays.count(path) || path.rfind("/Users/Public/Documents/Ulmer/Sparlo/Sparlo.sdf", 0) == 0) << path;
  }
  EXPECT_TRUE(fs::exists(statistics + "/Sparlo.sdf"));
  EXPECT_EQ(ReadFile(precious), "kept");
}

}  // namespace
