// The installation for every user of the computer, with real Linux users
// (made for the test when it runs as root, each with a home folder of their
// own) and a print service of the test's own: the fixture of the tests in
// which several users print. The users work under umask 022, as a desktop
// session does.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/cups/jobs.h"
#include "platform/user_profile.h"
#include "testing/cups_scheduler.h"
#include "testing/linux_users.h"
#include "testing/machine_root_fixture.h"
#include "testing/raster.h"
#include "settled_jobs.h"
#include "usage_rows.h"

namespace setup_tests {

class SystemInstallation : public ::testing::Test {
 protected:
  explicit SystemInstallation(int userCount = 2) : users(userCount) {}

  void SetUp() override {
    Prepare();
    if (!IsSkipped()) InstallForEveryUser();
  }
  // The test's folder, a document every user reads, and no installation
  // for every user yet: SPARLO_SYSTEM_RECORD names `record`, which is not
  // there.
  void Prepare() {
    namespace fs = std::filesystem;
    if (!users.Made()) GTEST_SKIP() << users.Why();
    ::umask(022);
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
    document = testing_support::WriteFile(
        folder + "/memo.ps", "%!PS\n0 setgray 100 100 moveto 200 0 rlineto 0 200 rlineto fill showpage\n");
    fs::permissions(document, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  }
  void InstallForEveryUser() {
    const std::string out = folder + "/install.out";
    ASSERT_EQ(testing_support::RunProgram({testing_support::BinPath("sparlo-install"), "--system", root}, "", out, true),
              0)
        << testing_support::ReadFile(out);
    // The jobs print with the stored settings (no per-job dialog to wait for).
    SetDefault("Sparlo", "ShowDialog", "REG_DWORD", "0");
  }
  void TearDown() override {
    unsetenv("SPARLO_SYSTEM_RECORD");
    if (!folder.empty()) std::filesystem::remove_all(folder);
  }

  // A setting every user starts with (before their first use).
  static void SetDefault(const std::string& key, const std::string& name, const std::string& type,
                         const std::string& value) {
    ASSERT_EQ(testing_support::RunProgram({testing_support::BinPath("reg"), "add",
                                           "HKU\\.DEFAULT\\SOFTWARE\\Ulmer\\" + key, "/v", name, "/t", type, "/d",
                                           value, "/f"}),
              0);
  }

  // Joins the installation to the test's print service (the queue
  // Tovik_Sparlo) with a capture queue "Capture" as every user's target.
  void JoinPrintService() {
    cups.AddCaptureQueue("Capture");
    const std::string out = folder + "/cups.out";
    ASSERT_EQ(testing_support::RunProgram({testing_support::BinPath("sparlo-install"), "--cups", "--backend-folder",
                                           cups.BackendFolder()},
                                          "", out, true),
              0)
        << testing_support::ReadFile(out);
    SetDefault("Sparlo", "TargetPrinterName", "REG_SZ", "Capture");
  }

  // A program of build/bin run by a user, as a session of theirs starts it.
  int Run(const platform::LinuxAccount& user, std::vector<std::string> argv, const std::string& output = "") {
    argv[0] = testing_support::BinPath(argv[0]);
    return testing_support::RunAs(user, argv, SessionEnvironment(user), output.empty() ? folder + "/last.out" : output);
  }
  // The environment a session of the user gives the programs it starts.
  std::vector<std::string> SessionEnvironment(const platform::LinuxAccount& user) {
    const std::string runtime = folder + "/run-" + user.name;
    if (!std::filesystem::exists(runtime)) {
      std::filesystem::create_directories(runtime);
      std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
      EXPECT_EQ(::chown(runtime.c_str(), user.uid, user.gid), 0);
    }
    std::vector<std::string> environment{"PATH=/usr/bin:/bin", "SPARLO_SYSTEM_RECORD=" + record,
                                         "HOME=" + user.home, "XDG_RUNTIME_DIR=" + runtime, "QT_QPA_PLATFORM=offscreen",
                                         "CUPS_SERVER=" + cups.Server()};  // the test's print service
    if (!script.empty()) environment.push_back("SPARLO_UI_SCRIPT=" + script);
    return environment;
  }

  // `lp ARGUMENTS...` of a user on the print service's local socket, as a
  // desktop's applications send their jobs (`-h` among the arguments sends
  // it elsewhere); the job's id, 0 when it was refused (what lp said is in
  // LpSaid()).
  int Lp(const platform::LinuxAccount& user, const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{"lp", "-h", cups.Socket()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    if (testing_support::RunAs(user, argv, {"PATH=/usr/bin:/bin", "HOME=" + user.home}, folder + "/lp.out") != 0)
      return 0;
    const std::string said = LpSaid();  // "request id is Tovik_Sparlo-7 (1 file(s))"
    const auto dash = said.find("-", said.find("request id is "));
    return dash == std::string::npos ? 0 : std::atoi(said.c_str() + dash + 1);
  }
  std::string LpSaid() const { return testing_support::ReadFile(folder + "/lp.out"); }
  static platform::cups::JobOutcome Follow(int job) { return platform::cups::FollowJob(job); }

  // The jobs booked in the statistics, "user|pages" a line, once the jobs'
  // processes (the users' followers among them) have ended.
  std::string Booked() const {
    WaitForTheJobsOf(cups.Socket());
    return Rows(root + "/Users/Public/Documents/Ulmer/Sparlo/Sparlo.sdf",
                "select u.UserName, h.NumOfPages from UsageHistory h join Users u on u.UserID = h.UserID "
                "order by h.JobID");
  }
  // Who arrived at the target, "user: title" each, once the jobs' processes
  // have ended.
  std::vector<std::string> Arrived() const {
    WaitForTheJobsOf(cups.Socket());
    std::vector<std::string> arrived;
    for (const auto& [id, job] : cups.CapturedJobs("Capture")) arrived.push_back(job.user + ": " + job.title);
    return arrived;
  }

  // The user's profile folder: their own things in the installation.
  static std::string Profile(const platform::LinuxAccount& user) {
    return user.home + "/" + platform::kProfileInHome;
  }

  // Whether a user can read a file.
  static bool Reads(const platform::LinuxAccount& user, const std::string& file) {
    return testing_support::RunAs(user, {"cat", file}, {"PATH=/usr/bin:/bin"}) == 0;
  }
  static std::filesystem::path Owned(const std::filesystem::path& path, uid_t& owner, unsigned& mode) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    owner = st.st_uid;
    mode = st.st_mode & 07777;
    return path;
  }

  testing_support::LinuxUsers users;
  testing_support::CupsScheduler cups;  // the print service the users' programs see
  std::string folder, record, root, document, script;
};

}  // namespace setup_tests
