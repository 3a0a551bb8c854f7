// The CUPS backend alone, as the scheduler runs it: a copy of it with the
// record of a machine root beside it, and a stand-in job program that writes
// down how it was started.
#include <gtest/gtest.h>
#include <grp.h>
#include <pwd.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "authenticated_jobs.h"
#include "cups_road.h"
#include "testing/machine_root_fixture.h"
#include "testing/patience.h"
#include "testing/raster.h"
#include "testing/running_program.h"

namespace fs = std::filesystem;
using testing_support::BinPath;
using testing_support::ReadFile;
using testing_support::WriteFile;

namespace {

// The stand-in job program: its arguments, user and a few variables into
// <folder>/job.<identity>, what it reads into <folder>/document.<identity>;
// "--as=user" answers that the port wants the service account when
// <folder>/service exists; it kills itself when <folder>/kill exists; when
// <folder>/stop exists it starts a process of its own, writes its pid into
// <folder>/stopped and stops itself, again whenever it is continued. Run to
// settle a job, it writes its arguments into <folder>/settle.args and ends
// with the code <folder>/settle holds.
constexpr const char* kJobProgram = R"sh(#!/bin/bash
run="$(dirname "$0")/../../../run"
if [ "$1" = --queue-settings ]; then echo 5 300; exit 0; fi
if [ "$2" = --settle ]; then echo "$@" > "$run/settle.args"; exit "$(cat "$run/settle")"; fi
out="$run/job.${1#--as=}"
{ echo "$@"; id -un; echo "root=$SPARLO_ROOT user=$SPARLO_USER tmp=${TMPDIR-unset}"; } > "$out"
[ "$1" = --as=user ] && [ -e "$run/service" ] && exit 100
cat > "$run/document.${1#--as=}"
if [ -e "$run/stop" ]; then
  sleep 1000 &
  echo $$ > "$run/stopped"
  while :; do kill -STOP $$; done
fi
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
    // The scheduler's cache folder, which its group (the print service's) may write.
    fs::create_directories(Cache());
    if (const group* lp = ::getgrnam("lp"); lp != nullptr && ::geteuid() == 0) {
      ASSERT_EQ(::chown(Cache().c_str(), 0, lp->gr_gid), 0);
    }
    fs::permissions(Cache(), fs::perms::owner_all | fs::perms::group_all);
    setenv("CUPS_CACHEDIR", Cache().c_str(), 1);
    // No print service: the backend's looks at the queue find none.
    setenv("CUPS_SERVER", (folder + "/no-scheduler.sock").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("SPARLO_SYSTEM_RECORD");
    unsetenv("CUPS_CACHEDIR");
    unsetenv("CUPS_SERVER");
    fs::remove_all(folder);
  }

  std::string Cache() const { return folder + "/cache"; }
  std::string Remembered() const { return Cache() + "/" + cups_road::kAuthenticatedJobsFolder; }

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

// The scheduler vouches for a job's user on the job's first run only: the
// backend remembers the job, and a later run of that very job (its id,
// job-uuid, creation time and user, the user's account unchanged) runs as
// its user without the scheduler's word. Any other job stays only claimed,
// and so does this one when the scheduler says it authenticated someone else.
TEST_F(CupsBackend, AJobAuthenticatedOnceRunsAsItsUserWhenItRunsAgain) {
  if (::geteuid() != 0) GTEST_SKIP() << "a scheduler of a plain user runs every job as that user";
  Record(Root() + "\n");
  InstallJobProgram();
  const std::string nobody = std::to_string(::getpwnam("nobody")->pw_uid);
  const std::string options = "job-uuid=urn:uuid:0f1e2d3c time-at-creation=1797274511 media=A4";
  const std::vector<std::string> first{"21", "nobody", "Memo", "1", options};
  EXPECT_EQ(Run(first, "nobody", nobody).status, 7);
  EXPECT_TRUE(fs::exists(folder + "/run/job.user"));
  struct stat st {};
  ASSERT_EQ(::lstat(Remembered().c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode) && st.st_uid == 0 && (st.st_mode & 07777) == 0700) << std::oct << st.st_mode;
  EXPECT_EQ(ReadFile(Remembered() + "/21"),
            "job 21\nuuid urn:uuid:0f1e2d3c\ncreated 1797274511\nuser nobody\nuid " + nobody + "\n");

  struct Case {
    const char* what;
    std::vector<std::string> job;
    std::string authenticated;
    bool asUser;
  };
  const Case cases[] = {
      {"the same job again", first, "", true},
      {"the same job with other options", {"21", "nobody", "Memo", "2", options + " landscape"}, "", true},
      {"another id", {"22", "nobody", "Memo", "1", options}, "", false},
      {"another uuid", {"21", "nobody", "Memo", "1", "job-uuid=urn:uuid:9 time-at-creation=1797274511"}, "", false},
      {"another creation", {"21", "nobody", "Memo", "1", "job-uuid=urn:uuid:0f1e2d3c time-at-creation=1"}, "", false},
      {"no uuid", {"21", "nobody", "Memo", "1", "time-at-creation=1797274511"}, "", false},
      {"another user", {"21", "daemon", "Memo", "1", options}, "", false},
      {"someone else authenticated now", first, "daemon", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(folder + "/run/job.user");
    fs::remove(folder + "/run/job.claimed");
    EXPECT_EQ(Run(c.job, c.authenticated).status, 7);
    EXPECT_EQ(fs::exists(folder + "/run/job.user"), c.asUser);
    EXPECT_EQ(fs::exists(folder + "/run/job.claimed"), !c.asUser);
    if (c.asUser) {
      EXPECT_NE(ReadFile(folder + "/run/job.user").find("\nnobody\n"), std::string::npos);
    }
  }
}

// A record the backend did not write alone is no record: in a folder
// another account owns or may write or that is a link, written by another
// account or open to others, or whose account has another uid now. The job
// then stays only claimed; run authenticated, it runs as its user and
// writes nothing there, saying why.
TEST_F(CupsBackend, ARecordAnotherAccountCouldHaveWrittenIsNoRecord) {
  if (::geteuid() != 0) GTEST_SKIP() << "a scheduler of a plain user runs every job as that user";
  Record(Root() + "\n");
  InstallJobProgram();
  const passwd* lp = ::getpwnam("lp");
  ASSERT_NE(lp, nullptr);
  const std::string nobody = std::to_string(::getpwnam("nobody")->pw_uid);
  const std::vector<std::string> job{"31", "nobody", "Memo", "1", "job-uuid=urn:uuid:31 time-at-creation=5"};
  const std::string record = Remembered() + "/31";
  const std::string text = "job 31\nuuid urn:uuid:31\ncreated 5\nuser nobody\nuid " + nobody + "\n";
  const auto plant = [&](const std::string& path, const std::string& contents, uid_t owner, fs::perms mode) {
    WriteFile(path, contents);
    ASSERT_EQ(::chown(path.c_str(), owner, lp->pw_gid), 0);
    fs::permissions(path, mode);
  };
  struct Case {
    const char* what;
    std::function<void()> arrange;
    bool folderTrusted;
  };
  const Case cases[] = {
      {"a folder of lp's", [&] { ASSERT_EQ(::chown(Remembered().c_str(), lp->pw_uid, 0), 0); }, false},
      {"a folder its group may write",
       [&] { fs::permissions(Remembered(), fs::perms::owner_all | fs::perms::group_all); }, false},
      {"a link to a folder of root alone",
       [&] {
         const std::string elsewhere = folder + "/elsewhere";
         fs::rename(Remembered(), elsewhere);
         fs::create_directory_symlink(elsewhere, Remembered());
       },
       false},
      {"a record of lp's", [&] { plant(record, text, lp->pw_uid, fs::perms::owner_read | fs::perms::owner_write); },
       true},
      {"a record others may write", [&] { plant(record, text, 0, fs::perms::all); }, true},
      {"a link to a record",
       [&] {
         plant(folder + "/record", text, 0, fs::perms::owner_read);
         fs::create_symlink(folder + "/record", record);
       },
       true},
      {"a record of another uid",
       [&] { plant(record, "job 31\nuuid urn:uuid:31\ncreated 5\nuser nobody\nuid 4242\n", 0, fs::perms::owner_read); },
       true},
      {"a record of two jobs", [&] { plant(record, text + text, 0, fs::perms::owner_read); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Remembered());
    fs::remove_all(folder + "/elsewhere");
    fs::remove(folder + "/record");
    const std::vector<std::string> other{"30", "nobody", "Memo", "1", "job-uuid=urn:uuid:30 time-at-creation=5"};
    EXPECT_EQ(Run(other, "nobody", nobody).status, 7);
    fs::remove(Remembered() + "/30");
    c.arrange();
    fs::remove(folder + "/run/job.claimed");
    const Result rerun = Run(job);
    EXPECT_EQ(rerun.status, 7);
    EXPECT_TRUE(fs::exists(folder + "/run/job.claimed"));
    EXPECT_EQ(rerun.output.find("WARNING: whether the print service authenticated") == std::string::npos,
              c.folderTrusted)
        << rerun.output;

    fs::remove(folder + "/run/job.user");
    const Result authenticated = Run(job, "nobody", nobody);
    EXPECT_EQ(authenticated.status, 7);
    EXPECT_TRUE(fs::exists(folder + "/run/job.user"));
    EXPECT_EQ(
        authenticated.output.find("WARNING: a restart of this job will not know who sent it") == std::string::npos,
        c.folderTrusted)
        << authenticated.output;
    if (!c.folderTrusted) {
      EXPECT_FALSE(fs::exists(folder + "/elsewhere/31") || fs::exists(record));
    }
  }
}

// Each job id has one record, replaced when the scheduler gives the id to
// another job; beyond the bound, the records written longest ago go.
TEST_F(CupsBackend, TheRecordsOfAuthenticatedJobsAreBounded) {
  if (::geteuid() != 0) GTEST_SKIP() << "a scheduler of a plain user runs every job as that user";
  Record(Root() + "\n");
  InstallJobProgram();
  const std::string nobody = std::to_string(::getpwnam("nobody")->pw_uid);
  EXPECT_EQ(Run({"40", "nobody", "Memo", "1", "job-uuid=urn:uuid:old time-at-creation=5"}, "nobody", nobody).status, 7);
  for (std::size_t i = 0; i < cups_road::kMostAuthenticatedJobs + 5; ++i) {
    const std::string old = WriteFile(Remembered() + "/" + std::to_string(1000 + i), "old");
    const timespec when[2] = {{static_cast<time_t>(1000 + i), 0}, {static_cast<time_t>(1000 + i), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, old.c_str(), when, 0), 0);
  }
  const std::vector<std::string> reused{"40", "nobody", "Memo", "1", "job-uuid=urn:uuid:new time-at-creation=6"};
  EXPECT_EQ(Run(reused, "nobody", nobody).status, 7);
  const auto kept = std::distance(fs::directory_iterator(Remembered()), fs::directory_iterator());
  EXPECT_EQ(static_cast<std::size_t>(kept), cups_road::kMostAuthenticatedJobs);
  for (int gone = 1000; gone < 1006; ++gone) EXPECT_FALSE(fs::exists(Remembered() + "/" + std::to_string(gone)));
  EXPECT_TRUE(fs::exists(Remembered() + "/1006"));
  EXPECT_NE(ReadFile(Remembered() + "/40").find("uuid urn:uuid:new\n"), std::string::npos);

  fs::remove(folder + "/run/job.user");
  EXPECT_EQ(Run({"40", "nobody", "Memo", "1", "job-uuid=urn:uuid:old time-at-creation=5"}).status, 7);
  EXPECT_FALSE(fs::exists(folder + "/run/job.user"));
  EXPECT_EQ(Run(reused).status, 7);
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

// CUPS counts a backend that a signal ended as done, the job "completed":
// a cancel (SIGTERM) that comes while the backend starts, before its job
// program runs (here while it notes that the scheduler vouched for the
// job's user, in a file that waits for a reader), never ends it; it passes
// on to the job program, whose end is the job's.
TEST_F(CupsBackend, ACancelWhileTheBackendStartsNeverEndsTheJobAsDone) {
  if (::geteuid() != 0) GTEST_SKIP() << "only a root scheduler's backend notes who the scheduler vouched for";
  Record(Root() + "\n");
  InstallJobProgram();
  const std::string options = "job-uuid=urn:uuid:0f1e2d3c time-at-creation=1797274511";
  const std::vector<std::string> earlier{"11", "root", "Memo", "1", options};
  ASSERT_EQ(Run(earlier, "root").status, 7);  // the folder of the notes is made
  const std::string note = Remembered() + "/12.new";
  ASSERT_EQ(::mkfifo(note.c_str(), 0600), 0);
  const std::string document = WriteFile(folder + "/document", "%!PS\n");
  setenv("AUTH_USERNAME", "root", 1);
  testing_support::RunningProgram started({backend, "12", "root", "Memo", "1", options, document},
                                          folder + "/backend.out");
  unsetenv("AUTH_USERNAME");
  const std::string wchan = "/proc/" + std::to_string(started.Pid()) + "/wchan";
  ASSERT_TRUE(started.WaitUntil([&] { return ReadFile(wchan) == "wait_for_partner"; }));
  started.Signal(SIGTERM);
  const int reader = ::open(note.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  char buffer[512];
  while (::read(reader, buffer, sizeof buffer) > 0) {
  }
  ::close(reader);
  EXPECT_EQ(started.WaitForExit(), std::optional<int>(7)) << ReadFile(folder + "/backend.out");
  EXPECT_TRUE(fs::exists(folder + "/run/job.service"));
}

// A job program that takes no cancel (it stopped itself, with a process of
// its own still running): the backend passes the cancel on, and every
// process of the job ends within the while it is given; the run that
// settles the job starts as cancelled, and its end is the job's.
TEST_F(CupsBackend, ACancelEndsEveryProcessOfAJobProgramThatTakesNone) {
  Record(Root() + "\n");
  InstallJobProgram();
  WriteFile(folder + "/run/stop", "");
  WriteFile(folder + "/run/settle", std::to_string(cups_road::kBackendCancel) + "\n");
  testing_support::RunningProgram started({backend, "12", "root", "Quarterly report", "1", "media=A4"},
                                          folder + "/backend.out");
  // The job program's pid, once it has stopped itself.
  const auto stopped = [&]() -> pid_t {
    const std::string pid = ReadFile(folder + "/run/stopped");
    if (pid.empty()) return 0;
    const std::string stat = ReadFile("/proc/" + pid.substr(0, pid.find('\n')) + "/stat");
    return stat.find(") T ") != std::string::npos ? std::atoi(pid.c_str()) : 0;
  };
  ASSERT_TRUE(started.WaitUntil([&] { return stopped() != 0; })) << ReadFile(folder + "/backend.out");
  const pid_t group = stopped();
  started.Signal(SIGTERM);
  EXPECT_EQ(started.WaitForExit(), std::optional<int>(cups_road::kBackendCancel)) << ReadFile(folder + "/backend.out");
  EXPECT_TRUE(testing_support::WaitUntil([&] { return ::kill(-group, 0) != 0; })) << "a process of the job runs still";
  EXPECT_NE(ReadFile(folder + "/run/settle.args").find("--settle --signalled 12 root"), std::string::npos);
}

}  // namespace
