// The CUPS backend alone, as the scheduler runs it: a copy of it with the
// record of a machine root beside it, and a stand-in job program that writes
// down how it was started.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cups_road.h"
#include "testing/machine_root_fixture.h"
#include "testing/raster.h"

namespace fs = std::filesystem;
using testing_support::BinPath;
using testing_support::ReadFile;
using testing_support::WriteFile;

namespace {

// The stand-in job program: its arguments, user and a few variables into
// <folder>/job.<identity>; "--as=user" answers that the port wants the
// service account when <folder>/service exists.
constexpr const char* kJobProgram = R"(#!/bin/sh
run="$(dirname "$0")/../../../run"
out="$run/job.${1#--as=}"
{ echo "$@"; id -un; echo "root=$SPARLO_ROOT user=$SPARLO_USER tmp=${TMPDIR-unset}"; } > "$out"
[ "$1" = --as=user ] && [ -e "$run/service" ] && exit 100
exit 7
)";

class CupsBackend : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/sparlo-backend-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder = pattern;
    // Others run the job program as the job's user or the service account.
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    backend = folder + "/backend/tovik-sparlo";
    fs::create_directories(folder + "/backend");
    fs::copy_file(BinPath("tovik-sparlo"), backend);
    fs::create_directories(folder + "/run");
    fs::permissions(folder + "/run", fs::perms::all);
    setenv("SPARLO_SYSTEM_RECORD", (folder + "/system-record").c_str(), 1);  // none unless a test writes it
  }
  void TearDown() override {
    unsetenv("SPARLO_SYSTEM_RECORD");
    fs::remove_all(folder);
  }

  std::string Root() const { return folder + "/root"; }
  void Record(const std::string& text) { WriteFile(backend + ".machine-root", text); }
  void InstallJobProgram(fs::perms extra = fs::perms::none) {
    const std::string program = Root() + "/" + cups_road::kJobProgram;
    WriteFile(program, kJobProgram);
    fs::permissions(program, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec | extra);
    for (fs::path p = fs::path(program).parent_path(); p.string().size() > folder.size(); p = p.parent_path())
      fs::permissions(p, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                             fs::perms::others_exec);
  }
  struct Result {
    int status;
    std::string output;
  };
  Result Run(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{backend};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const std::string out = folder + "/backend.out";
    const int status = testing_support::RunProgram(argv, "/dev/null", out, true);
    return {status, ReadFile(out)};
  }

  std::string folder;
  std::string backend;
  const std::vector<std::string> job{"12", "root", "Quarterly report", "1", "media=A4"};
};

TEST_F(CupsBackend, ListsItsDeviceAndRefusesWhatIsNoJob) {
  const Result listing = Run({});
  EXPECT_EQ(listing.status, 0);
  EXPECT_EQ(listing.output, "direct tovik-sparlo:/ \"Tovik Sparlo\" \"Tovik Sparlo\"\n");
  const Result wrong = Run({"12", "root"});
  EXPECT_EQ(wrong.status, cups_road::kBackendFailed);
  EXPECT_NE(wrong.output.find("Usage: tovik-sparlo job-id user title copies options [file]"), std::string::npos);
}

// Every way the backend cannot reach an installation fails the job with an
// ERROR: line that says why, and starts nothing.
TEST_F(CupsBackend, AJobWithoutAnInstallationFailsWithItsReason) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"no record", [] {}, "ERROR: Tovik Sparlo is not installed for this queue"},
      {"empty record", [&] { Record("\n"); }, "names no machine root"},
      {"relative root", [&] { Record("root\n"); }, "names no machine root"},
      {"no job program", [&] { Record(Root() + "\n"); }, "ERROR: cannot find the job program"},
      {"a program others may change", [&] { InstallJobProgram(fs::perms::others_write); },
       "may be changed by another user"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    const Result result = Run(job);
    EXPECT_EQ(result.status, cups_road::kBackendFailed);
    EXPECT_NE(result.output.find(c.error), std::string::npos) << result.output;
    EXPECT_FALSE(fs::exists(folder + "/run/job.self") || fs::exists(folder + "/run/job.service"));
  }
}

// The job program gets the job's arguments, the machine root and the job's
// user, never the scheduler's temporary folder, and its exit code is the
// backend's. Under a root scheduler it never runs as root: a job of root
// runs as the service account, and so does a job whose port asks for it.
TEST_F(CupsBackend, TheJobProgramRunsInTheRecordedRootAsTheJobsUserNeverAsRoot) {
  Record(Root() + "\n");
  InstallJobProgram();
  setenv("TMPDIR", "/var/spool/cups/tmp", 1);
  const Result result = Run(job);
  unsetenv("TMPDIR");
  EXPECT_EQ(result.status, 7) << result.output;
  const std::string args = "12 root Quarterly report 1 media=A4\n";
  const std::string environment = "root=" + Root() + " user=root tmp=unset\n";
  if (::geteuid() != 0) {
    const std::string self = ReadFile(folder + "/run/job.self");
    EXPECT_EQ(self.substr(0, self.find('\n') + 1), "--as=self " + args);
    EXPECT_NE(self.find(environment), std::string::npos) << self;
    GTEST_SKIP() << "the identities of a root scheduler need root";
  }
  EXPECT_EQ(ReadFile(folder + "/run/job.service"), "--as=service " + args + "lp\n" + environment);

  // A user with an account runs the job as that user, unless the port asks
  // for the service account.
  fs::remove(folder + "/run/job.service");
  const std::vector<std::string> nobodys{"13", "nobody", "Memo", "2", ""};
  EXPECT_EQ(Run(nobodys).status, 7);
  EXPECT_EQ(ReadFile(folder + "/run/job.user"),
            "--as=user 13 nobody Memo 2 \nnobody\nroot=" + Root() + " user=nobody tmp=unset\n");
  EXPECT_FALSE(fs::exists(folder + "/run/job.service"));
  WriteFile(folder + "/run/service", "");
  EXPECT_EQ(Run(nobodys).status, 7);
  EXPECT_EQ(ReadFile(folder + "/run/job.service"),
            "--as=service 13 nobody Memo 2 \nlp\nroot=" + Root() + " user=nobody tmp=unset\n");
}

// Without a record of its own the queue serves the installation for every
// user of the computer, the one the system's record names.
TEST_F(CupsBackend, WithoutARecordOfItsOwnTheJobGoesToTheSystemsMachineRoot) {
  InstallJobProgram();
  WriteFile(folder + "/system-record", Root() + "\n");
  const Result result = Run(job);
  EXPECT_EQ(result.status, 7) << result.output;
  const std::string ran = ReadFile(folder + (::geteuid() == 0 ? "/run/job.service" : "/run/job.self"));
  EXPECT_NE(ran.find("root=" + Root() + " user=root"), std::string::npos) << ran;
  Record("relative\n");  // a record of its own that names nothing is not passed over
  EXPECT_NE(Run(job).output.find("names no machine root"), std::string::npos);
}

}  // namespace
