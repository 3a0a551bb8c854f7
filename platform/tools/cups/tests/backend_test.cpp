// The CUPS backend alone, as the scheduler runs it: a copy of it with the
// record of a machine root beside it, and a stand-in job program that writes
// down how it was started.
#include <gtest/gtest.h>
#include <pwd.h>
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
// <folder>/job.<identity>, what it reads into <folder>/document.<identity>;
// "--as=user" answers that the port wants the service account when
// <folder>/service exists; it kills itself when <folder>/kill exists. Run to
// settle a job, it writes its arguments into <folder>/settle.args and ends
// with the code <folder>/settle holds.
constexpr const char* kJobProgram = R"sh(#!/bin/sh
run="$(dirname "$0")/../../../run"
if [ "$2" = --settle ]; then echo "$@" > "$run/settle.args"; exit "$(cat "$run/settle")"; fi
out="$run/job.${1#--as=}"
{ echo "$@"; id -un; echo "root=$SPARLO_ROOT user=$SPARLO_USER tmp=${TMPDIR-unset}"; } > "$out"
[ "$1" = --as=user ] && [ -e "$run/service" ] && exit 100
cat > "$run/document.${1#--as=}"
[ -e "$run/kill" ] && kill -9 $$
exit 7
)sh";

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
  // The backend run as the scheduler runs it, for a job whose user the
  // scheduler authenticated as `authenticated` (AUTH_USERNAME; AUTH_UID too
  // when `uid` is given; nothing when empty).
  Result Run(const std::vector<std::string>& arguments, const std::string& authenticated = "",
             const std::string& uid = "") {
    std::vector<std::string> argv{backend};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const std::string out = folder + "/backend.out";
    if (!authenticated.empty()) setenv("AUTH_USERNAME", authenticated.c_str(), 1);
    if (!uid.empty()) setenv("AUTH_UID", uid.c_str(), 1);
    const int status = testing_support::RunProgram(argv, "/dev/null", out, true);
    unsetenv("AUTH_USERNAME");
    unsetenv("AUTH_UID");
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
  const Result result = Run(job, "root");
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
  const std::string nobody = std::to_string(::getpwnam("nobody")->pw_uid);
  EXPECT_EQ(Run(nobodys, "nobody", nobody).status, 7);
  EXPECT_EQ(ReadFile(folder + "/run/job.user"),
            "--as=user 13 nobody Memo 2 \nnobody\nroot=" + Root() + " user=nobody tmp=unset\n");
  EXPECT_FALSE(fs::exists(folder + "/run/job.service"));
  WriteFile(folder + "/run/service", "");
  EXPECT_EQ(Run(nobodys, "nobody", nobody).status, 7);
  EXPECT_EQ(ReadFile(folder + "/run/job.service"),
            "--as=service 13 nobody Memo 2 \nlp\nroot=" + Root() + " user=nobody tmp=unset\n");
}

// A job whose user the scheduler did not authenticate (a queue whose policy
// lets anyone name any user) never runs as that user: the job program runs
// as the service account and is told the name is only claimed.
TEST_F(CupsBackend, AUserTheSchedulerDidNotAuthenticateIsOnlyClaimed) {
  if (::geteuid() != 0) GTEST_SKIP() << "a scheduler of a plain user runs every job as that user";
  Record(Root() + "\n");
  InstallJobProgram();
  const std::string nobody = std::to_string(::getpwnam("nobody")->pw_uid);
  struct Case {
    const char* what;
    std::string authenticated, uid;
  };
  const Case cases[] = {
      {"nobody authenticated", "", ""},
      {"another user authenticated", "root", ""},
      {"another uid on the socket", "nobody", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(folder + "/run/job.user");
    EXPECT_EQ(Run({"14", "nobody", "Memo", "1", ""}, c.authenticated, c.uid).status, 7);
    EXPECT_EQ(ReadFile(folder + "/run/job.claimed"),
              "--as=claimed 14 nobody Memo 1 \nlp\nroot=" + Root() + " user=nobody tmp=unset\n");
    EXPECT_FALSE(fs::exists(folder + "/run/job.user"));
  }
  EXPECT_EQ(Run({"14", "nobody", "Memo", "1", ""}, "nobody", nobody).status, 7);
  EXPECT_TRUE(fs::exists(folder + "/run/job.user"));
}

// A raw job's document is CUPS's spool file, which only the scheduler's
// account reads: the job program, run as the job's user, reads it on its
// standard input and never gets its name.
TEST_F(CupsBackend, ARawJobsDocumentReachesTheJobProgramOnItsInput) {
  Record(Root() + "\n");
  InstallJobProgram();
  const std::string spool = folder + "/spool";
  fs::create_directories(spool);
  fs::permissions(spool, fs::perms::owner_all);
  const std::string document = WriteFile(spool + "/d00015-001", "%!PS raw\n");
  fs::permissions(document, fs::perms::owner_read | fs::perms::owner_write);
  const std::string nobody = std::to_string(::getpwnam("nobody")->pw_uid);
  const Result result = Run({"15", "nobody", "Raw", "1", "", document}, "nobody", nobody);
  EXPECT_EQ(result.status, 7) << result.output;
  const std::string as = ::geteuid() == 0 ? "user" : "self";
  EXPECT_EQ(ReadFile(folder + "/run/document." + as), "%!PS raw\n");
  const std::string ran = ReadFile(folder + "/run/job." + as);
  EXPECT_EQ(ran.substr(0, ran.find('\n')), "--as=" + as + " 15 nobody Raw 1 ");
  const Result missing = Run({"16", "nobody", "Raw", "1", "", spool + "/d00016-001"}, "nobody", nobody);
  EXPECT_EQ(missing.status, cups_road::kBackendFailed);
  EXPECT_NE(missing.output.find("ERROR: cannot open the document " + spool + "/d00016-001"), std::string::npos)
      << missing.output;
}

// Without a record of its own the queue serves the installation for every
// user of the computer, the one the system's record names.
TEST_F(CupsBackend, WithoutARecordOfItsOwnTheJobGoesToTheSystemsMachineRoot) {
  InstallJobProgram();
  WriteFile(folder + "/system-record", Root() + "\n");
  const Result result = Run(job, "root");
  EXPECT_EQ(result.status, 7) << result.output;
  const std::string ran = ReadFile(folder + (::geteuid() == 0 ? "/run/job.service" : "/run/job.self"));
  EXPECT_NE(ran.find("root=" + Root() + " user=root"), std::string::npos) << ran;
  Record("relative\n");  // a record of its own that names nothing is not passed over
  EXPECT_NE(Run(job).output.find("names no machine root"), std::string::npos);
}

// A job program killed on its way is run once more, as the same user, to
// settle the job by what it handed over: its answer is the job's end, and
// when nothing printed the job fails with the signal as its reason.
TEST_F(CupsBackend, AKilledJobProgramIsRunAgainToSettleTheJob) {
  Record(Root() + "\n");
  InstallJobProgram();
  WriteFile(folder + "/run/kill", "");
  const std::string identity = ::geteuid() == 0 ? "claimed" : "self";  // root's job, not authenticated
  for (int settled : {cups_road::kBackendOk, cups_road::kBackendCancel, cups_road::kBackendFailed}) {
    SCOPED_TRACE(settled);
    WriteFile(folder + "/run/settle", std::to_string(settled) + "\n");
    const Result result = Run(job);
    EXPECT_EQ(result.status, settled) << result.output;
    EXPECT_EQ(ReadFile(folder + "/run/settle.args"),
              "--as=" + identity + " --settle 12 root Quarterly report 1 media=A4\n");
    EXPECT_EQ(result.output.find("ERROR: the job program ended by signal 9") != std::string::npos,
              settled == cups_road::kBackendFailed)
        << result.output;
  }
}

}  // namespace
