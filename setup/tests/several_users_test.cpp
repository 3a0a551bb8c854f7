// One installation for every user of the computer, with two real Linux users
// (made for the test when it runs as root): each prints, neither reads what
// is the other's, neither controls the other's jobs, an administrator does,
// and the statistics viewer shows each their own rows.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "testing/linux_users.h"
#include "testing/machine_root_fixture.h"
#include "testing/raster.h"

namespace fs = std::filesystem;
using testing_support::BinPath;
using testing_support::ReadFile;
using testing_support::RunAs;
using testing_support::RunProgram;
using testing_support::WriteFile;

namespace {

class SeveralUsers : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!users.Made()) GTEST_SKIP() << users.Why();
    char pattern[] = "/tmp/sparlo-users-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder = pattern;
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    record = folder + "/etc/machine-root";
    root = folder + "/root";
    unsetenv("SPARLO_ROOT");
    unsetenv("SPARLO_USER");
    setenv("SPARLO_SYSTEM_RECORD", record.c_str(), 1);
    ASSERT_EQ(RunProgram({BinPath("sparlo-install"), "--system", root}, "", folder + "/install.out", true), 0)
        << ReadFile(folder + "/install.out");
    // The jobs print with the stored settings (no per-job dialog to wait for).
    ASSERT_EQ(RunProgram({BinPath("reg"), "add", "HKU\\.DEFAULT\\SOFTWARE\\Ulmer\\Sparlo", "/v", "ShowDialog", "/t",
                          "REG_DWORD", "/d", "0", "/f"}),
              0);
    document = WriteFile(folder + "/memo.ps", "%!PS\n0 setgray 100 100 moveto 200 0 rlineto 0 200 rlineto fill showpage\n");
    fs::permissions(document, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  }
  void TearDown() override {
    unsetenv("SPARLO_SYSTEM_RECORD");
    if (!folder.empty()) fs::remove_all(folder);
  }

  // A program of build/bin run by a user, as a session of theirs starts it.
  int Run(const platform::LinuxAccount& user, std::vector<std::string> argv, const std::string& output = "") {
    argv[0] = BinPath(argv[0]);
    const std::string runtime = folder + "/run-" + user.name;
    if (!fs::exists(runtime)) {
      fs::create_directories(runtime);
      fs::permissions(runtime, fs::perms::owner_all);
      ::chown(runtime.c_str(), user.uid, user.gid);
    }
    std::vector<std::string> environment{"PATH=/usr/bin:/bin", "SPARLO_SYSTEM_RECORD=" + record, "HOME=" + runtime,
                                         "XDG_RUNTIME_DIR=" + runtime, "QT_QPA_PLATFORM=offscreen"};
    if (!script.empty()) environment.push_back("SPARLO_UI_SCRIPT=" + script);
    // The test's print service (none), never the machine's.
    if (const char* server = std::getenv("CUPS_SERVER")) environment.push_back(std::string("CUPS_SERVER=") + server);
    return RunAs(user, argv, environment, output.empty() ? folder + "/last.out" : output);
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
  // Whether a user can read a file.
  bool Reads(const platform::LinuxAccount& user, const std::string& file) {
    return RunAs(user, {"cat", file}, {"PATH=/usr/bin:/bin"}) == 0;
  }
  static fs::path Owned(const fs::path& path, uid_t& owner, unsigned& mode) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    owner = st.st_uid;
    mode = st.st_mode & 07777;
    return path;
  }

  testing_support::LinuxUsers users{2};
  std::string folder, record, root, document, script;
};

TEST_F(SeveralUsers, EachPrintsPrivatelyAndControlsOnlyTheirOwnJobs) {
  const auto& alice = users[0];
  const auto& bob = users[1];
  for (const auto* user : {&alice, &bob})
    ASSERT_EQ(Run(*user, {"spool", "print", "-p", "Tovik Sparlo", "-d", "memo of " + user->name, document}), 0)
        << ReadFile(folder + "/last.out");

  // Each one's printed document, hive and folder are theirs alone.
  std::vector<std::string> documents;
  for (const auto& entry : fs::directory_iterator(root + "/Printers/Sparlo PDF")) documents.push_back(entry.path());
  ASSERT_EQ(documents.size(), 2u);
  for (const auto* user : {&alice, &bob}) {
    const auto& other = user == &alice ? bob : alice;
    const std::string hive = root + "/registry/users/" + user->name + ".hive";
    uid_t owner = 0;
    unsigned mode = 0;
    Owned(hive, owner, mode);
    EXPECT_EQ(owner, user->uid);
    EXPECT_EQ(mode, 0600u);
    Owned(root + "/Users/" + user->name, owner, mode);
    EXPECT_EQ(owner, user->uid);
    EXPECT_EQ(mode, 0700u);
    EXPECT_TRUE(Reads(*user, hive));
    EXPECT_FALSE(Reads(other, hive));
    for (const auto& pdf : documents) {
      Owned(pdf, owner, mode);
      EXPECT_EQ(mode, 0600u);
      EXPECT_EQ(Reads(*user, pdf), owner == user->uid);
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

  // The statistics viewer: a user sees their own row, an administrator everyone's.
  const std::string dump = folder + "/users.dump";
  script = WriteFile(folder + "/viewer.script", "wait TPelnorStatMainForm\nclick BitBtnMoreDetails\ndump cbUsers " +
                                                    dump + "\nclose TPelnorStatMainForm\n");
  fs::permissions(folder, fs::perms::all | fs::perms::sticky_bit);  // the dump is written by each user
  ASSERT_EQ(Run(alice, {"PelnorStat"}), 0) << ReadFile(folder + "/last.out");
  EXPECT_NE(ReadFile(dump).find("cbUsers.items=" + alice.name + "\n"), std::string::npos) << ReadFile(dump);
  fs::remove(dump);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("XDG_RUNTIME_DIR", (folder + "/run-root").c_str(), 1);
  fs::create_directories(folder + "/run-root");
  fs::permissions(folder + "/run-root", fs::perms::owner_all);
  setenv("SPARLO_UI_SCRIPT", script.c_str(), 1);
  ASSERT_EQ(RunProgram({BinPath("PelnorStat")}, "", folder + "/root-viewer.out", true), 0)
      << ReadFile(folder + "/root-viewer.out");
  unsetenv("SPARLO_UI_SCRIPT");
  EXPECT_NE(ReadFile(dump).find("cbUsers.items=All|" + alice.name + "|" + bob.name + "\n"), std::string::npos)
      << ReadFile(dump);
}

// The installation is recorded for every user, its machine's registry and
// program files are root's to change and every user's to read, the folders
// users make things in are shared and sticky, and removing it forgets it.
TEST_F(SeveralUsers, TheInstallationForEveryUserIsRecordedSharedAndForgottenOnRemoval) {
  const auto& alice = users[0];
  EXPECT_EQ(ReadFile(record), root + "\n");
  const std::string statistics = root + "/Users/Public/Documents/Ulmer/Sparlo";
  const std::pair<std::string, unsigned> modes[] = {
      {root, 0755},
      {root + "/registry/HKLM.hive", 0644},
      {root + "/registry/users", 01777},
      {root + "/Users", 01777},
      {root + "/Program Files/Tovik Sparlo/PelnorRun", 0755},
      {root + "/Windows/System32/spool/PRINTERS", 01777},
      {root + "/Printers/Sparlo PDF", 01777},
      {statistics, 01777},
      {statistics + "/Sparlo.sdf", 0666},
      {statistics + "/Sparlo.ssf", 0644},
  };
  for (const auto& [path, expected] : modes) {
    SCOPED_TRACE(path);
    uid_t owner = 1;
    unsigned mode = 0;
    Owned(path, owner, mode);
    EXPECT_EQ(owner, 0u);
    EXPECT_EQ(mode, expected);
  }
  const std::string key = "HKLM\\SOFTWARE\\Ulmer\\Sparlo";
  EXPECT_EQ(Run(alice, {"reg", "query", key, "/v", "InstallDir"}), 0) << ReadFile(folder + "/last.out");
  EXPECT_NE(ReadFile(folder + "/last.out").find(root + "/Program Files/Tovik Sparlo/"), std::string::npos);
  EXPECT_NE(Run(alice, {"reg", "add", key, "/v", "InstallDir", "/t", "REG_SZ", "/d", "/tmp/x", "/f"}), 0);
  EXPECT_EQ(Run(alice, {"sparlo-install"}), 1);
  EXPECT_NE(ReadFile(folder + "/last.out").find("installed for every user of this computer"), std::string::npos);
  EXPECT_EQ(Run(alice, {"sparlo-install", "--system", folder + "/mine"}), 1);
  EXPECT_NE(ReadFile(folder + "/last.out").find("run it as root"), std::string::npos);

  ASSERT_EQ(RunProgram({BinPath("sparlo-install"), "--uninstall"}, "", folder + "/uninstall.out", true), 0);
  EXPECT_NE(ReadFile(folder + "/uninstall.out").find("no longer names it"), std::string::npos);
  EXPECT_FALSE(fs::exists(record));
  EXPECT_FALSE(fs::exists(root + "/Program Files/Tovik Sparlo"));
}

}  // namespace
