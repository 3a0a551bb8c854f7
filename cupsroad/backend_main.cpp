// tovik-sparlo: the backend of the CUPS queue Tovik_Sparlo. CUPS starts it for
// every job of the queue with the job's id, user, title, copies and options
// and the document (PostScript, from the queue's filters) on standard input,
// or a raw job's in CUPS's spool file, which it opens for the job program.
// It hands the job to the job program of the installation whose machine root
// is recorded beside it (else of the installation for every user of the
// computer), and touches nothing of that machine root itself but the
// statistics' side files, which it makes as root where they are missing
// (statistics_side_files.h): under a root scheduler (mode 0700: CUPS runs it as root) the job program runs as the
// job's Linux user when the scheduler authenticated that user, or as the
// print service account when it did not, when the job's user is root or has
// no account, or when the port asks for it; under a scheduler of a plain
// user, as that user. Signals from CUPS (a cancel is SIGTERM) pass on to
// the job program whenever they come (none ends this backend: CUPS would
// count its end by a signal as the job done), and it gets SIGTERM when this
// backend is gone (killed: CUPS has ended the job). A job program killed on
// its way is run again to settle the job by what it handed over to the
// target printer, if anything. A job program whose document renders long
// while other jobs wait lets the queue go:
// this backend then ends at once with the job held, and the job program
// renders on and lets the job go on when done. The scheduler vouches for a job's user on the job's first run only: the backend
// remembers the jobs it vouched for (authenticated_jobs.h), so that a job
// run again after it ended (a restart) runs as its user still.
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "authenticated_jobs.h"
#include "cups_road.h"
#include "platform/cups/job_option_text.h"
#include "platform/linux_account.h"
#include "platform/machine_root_record.h"
#include "platform/printable_text.h"
#include "statistics_side_files.h"

using namespace cups_road;

namespace {

constexpr const char* kServiceAccount = platform::kPrintServiceAccount;

// The reason CUPS shows and logs for the job, printable text only.
int Fail(const std::string& message) {
  std::fprintf(stderr, "ERROR: %s\n", platform::PrintableText(message, platform::kMostMessageBytes).c_str());
  return kBackendFailed;
}

std::string OwnPath() {
  char path[PATH_MAX] = {};
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

// The machine root a record names; nullopt with the reason otherwise, and
// `missing` set when there is no such record.
std::optional<std::string> RecordedRoot(const std::string& record, std::string& why, bool& missing) {
  auto root = platform::ReadMachineRootRecordFile(record, why, missing);
  if (!root && missing) why = "Tovik Sparlo is not installed for this queue (" + record + ": no such file)";
  return root;
}

// The machine root of the queue: the one recorded beside the backend, else
// the one installed for every user of the computer.
std::optional<std::string> QueueRoot(std::string& why) {
  bool missing = false;
  if (auto root = RecordedRoot(OwnPath() + kRootRecordSuffix, why, missing)) return root;
  if (!missing) return std::nullopt;
  const char* system = std::getenv("SPARLO_SYSTEM_RECORD");
  std::string systemWhy;
  auto root = RecordedRoot(system != nullptr && *system != '\0' ? system : platform::kSystemMachineRootRecord, systemWhy, missing);
  if (!root && !missing) why = systemWhy;
  return root;
}

using Account = platform::LinuxAccount;

std::optional<Account> LookUp(const char* name) { return platform::LookUpAccount(name); }

// A program that runs as `uid` must be changeable by nobody else: the file and
// every folder above it belong to root or to that user, and nobody else may
// write them (a sticky folder such as /tmp keeps others from replacing what
// is not theirs).
bool SafeToRun(const std::string& program, uid_t uid, std::string& why) {
  char resolved[PATH_MAX];
  if (::realpath(program.c_str(), resolved) == nullptr) {
    why = "cannot find the job program " + program + ": " + std::strerror(errno);
    return false;
  }
  std::string path = resolved;
  for (bool file = true;; file = false) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
      why = "cannot check " + path + ": " + std::strerror(errno);
      return false;
    }
    const bool owned = st.st_uid == 0 || st.st_uid == uid;
    const bool othersWrite = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (file || !(st.st_mode & S_ISVTX));
    if (!owned || othersWrite || (file && !S_ISREG(st.st_mode))) {
      why = "the job program " + program + " is not run: " + path + " may be changed by another user";
      return false;
    }
    if (path == "/") return true;
    path.erase(path.find_last_of('/'));
    if (path.empty()) path = "/";
  }
}

// Whether the scheduler authenticated the job's user: it tells its backends
// whom it authenticated (AUTH_USERNAME, and for a local client the uid its
// socket's credentials gave, AUTH_UID); a client cannot set either.
bool Authenticated(const char* user, const std::optional<Account>& account) {
  const char* name = std::getenv("AUTH_USERNAME");
  if (name == nullptr || std::strcmp(name, user) != 0) return false;
  const char* uid = std::getenv("AUTH_UID");
  return uid == nullptr || (account && std::to_string(account->uid) == uid);
}

// The job as the record of its authentication names it: its id, its
// job-uuid and time-at-creation, its user and that user's account.
AuthenticatedJob JobOf(char** argv, const std::optional<Account>& account) {
  AuthenticatedJob job;
  const char* id = argv[1];
  const auto [end, error] = std::from_chars(id, id + std::strlen(id), job.id);
  if (error != std::errc() || *end != '\0') job.id = 0;
  const auto options = platform::cups::ParseJobOptions(argv[5]);
  if (const auto uuid = options.find("job-uuid"); uuid != options.end()) job.uuid = uuid->second;
  if (const auto created = options.find("time-at-creation"); created != options.end()) job.created = created->second;
  job.user = argv[2];
  if (account) job.uid = std::to_string(account->uid);
  return job;
}

void Warn(const std::string& message) {
  std::fprintf(stderr, "WARNING: %s\n", platform::PrintableText(message, platform::kMostMessageBytes).c_str());
}

// Whether the scheduler authenticated the job's user: on this run, when it
// is remembered for the job's later runs, or, when the scheduler says
// nothing now, on an earlier run of this very job (the records are in the
// scheduler's cache folder).
bool AuthenticatedJobUser(char** argv, const std::optional<Account>& account) {
  const char* cache = std::getenv("CUPS_CACHEDIR");
  const AuthenticatedJob job = JobOf(argv, account);
  if (Authenticated(argv[2], account)) {
    try {
      if (cache != nullptr) AuthenticatedJobs(cache).Remember(job);
    } catch (const std::exception& e) {
      Warn(std::string("a restart of this job will not know who sent it: ") + e.what());
    }
    return true;
  }
  if (std::getenv("AUTH_USERNAME") != nullptr || cache == nullptr) return false;
  try {
    return AuthenticatedJobs(cache).Remembered(job);
  } catch (const std::exception& e) {
    Warn(std::string("whether the print service authenticated the job's user before is not known: ") + e.what());
    return false;
  }
}

// The document of a raw job: CUPS names its spool file, which only the
// scheduler's account may read. Opened here, before the job program gives
// up root, and handed over as its standard input; -1 for other jobs, whose
// document comes on standard input already.
int OpenRawDocument(int argc, char** argv, std::string& why) {
  if (argc != 7) return -1;
  const int fd = ::open(argv[6], O_RDONLY | O_CLOEXEC);
  if (fd < 0) why = std::string("cannot open the document ") + argv[6] + ": " + std::strerror(errno);
  return fd;
}

// CUPS counts a backend that SIGTERM, SIGKILL or SIGPIPE ended as done:
// the job would end "completed", whatever became of it. The cancel signals
// wait, for this backend's whole life, until its job program takes them
// (before it starts they pass on to it; after it ended its end is the
// job's), and a status pipe CUPS closed is an error, not an end.
void KeepSignalsFromEndingTheJob() {
  sigset_t signals;
  sigemptyset(&signals);
  for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&signals, s);
  sigprocmask(SIG_BLOCK, &signals, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
}

// StartAndWait's answer when the job program let the queue go.
constexpr int kQueueLetGo = 1000;

// Runs the job program as `account` (without changing identity when not
// root) and waits for it, passing on the signals CUPS sends. A raw job's
// document (`document`, open) becomes its standard input. Its exit code;
// -1 with the signal in `signal` when a signal ended it; kQueueLetGo when it
// let the queue go (it renders on, this backend ends).
int StartAndWait(const Account* account, const char* as, bool settle, const std::string& program,
                 const std::string& root, int document, int argc, char** argv, int& signal) {
  sigset_t signals, previous;
  sigemptyset(&signals);
  for (int s : {SIGTERM, SIGINT, SIGHUP, SIGCHLD, SIGIO}) sigaddset(&signals, s);
  sigprocmask(SIG_BLOCK, &signals, &previous);
  // The job program's word that it lets the queue go comes as SIGIO, as
  // does its channel's end: one left pending is dropped, not fatal.
  ::signal(SIGIO, SIG_IGN);
  // A job program that cannot be started leaves this backend as it was.
  const auto notStarted = [&](int error, const int* opened) {
    if (opened != nullptr)
      for (int i : {0, 1}) ::close(opened[i]);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return Fail(std::string("cannot start the job program: ") + std::strerror(error));
  };
  int channel[2];
  if (::pipe2(channel, O_CLOEXEC) != 0) return notStarted(errno, nullptr);
  std::fflush(stderr);
  const pid_t parent = ::getpid();
  const pid_t child = ::fork();
  if (child < 0) return notStarted(errno, channel);
  if (child == 0) {
    const int word = ::fcntl(channel[1], F_DUPFD, 10);  // kept across exec
    if (word < 0) _exit(kBackendFailed);
    ::setenv(kQueueChannelVariable, std::to_string(word).c_str(), 1);
    if (document >= 0) {
      if (::dup2(document, STDIN_FILENO) != STDIN_FILENO || ::lseek(STDIN_FILENO, 0, SEEK_SET) != 0)
        _exit(kBackendFailed);
      --argc;  // the job program reads the document from its standard input
    }
    if (account != nullptr) {
      std::string why;
      if (!platform::BecomeAccount(*account, why)) {
        _exit(Fail("cannot run the job: " + why));
      }
      if (::chdir(account->home.c_str()) != 0 && ::chdir("/") != 0) _exit(kBackendFailed);
    }
    // A root scheduler signals the backend's whole process group: a cancel
    // (SIGTERM) comes to the job program through this backend, and a job
    // ended by force (SIGKILL: purged, its queue removed, the scheduler
    // stopping) leaves the job program alive to cancel what it handed over.
    // The parent-death signal is set after the change of identity, which
    // clears it.
    if (::setpgid(0, 0) != 0 || ::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != parent)
      _exit(kBackendFailed);
    ::setenv("SPARLO_ROOT", root.c_str(), 1);
    ::setenv("SPARLO_USER", argv[2], 1);
    ::unsetenv("TMPDIR");  // the scheduler's, which only it and its filters may write
    std::vector<char*> arguments;
    std::string asArgument = std::string("--as=") + as, settleArgument = "--settle";
    arguments.push_back(const_cast<char*>(program.c_str()));
    arguments.push_back(asArgument.data());
    if (settle) arguments.push_back(settleArgument.data());
    for (int i = 1; i < argc; ++i) arguments.push_back(argv[i]);
    arguments.push_back(nullptr);
    ::signal(SIGIO, SIG_DFL);
    ::signal(SIGPIPE, SIG_DFL);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    ::execv(program.c_str(), arguments.data());
    _exit(Fail("cannot start the job program " + program + ": " + std::strerror(errno)));
  }
  ::close(channel[1]);
  ::fcntl(channel[0], F_SETOWN, ::getpid());
  ::fcntl(channel[0], F_SETFL, O_ASYNC | O_NONBLOCK);
  int status = 0;
  for (;;) {
    int received = 0;
    if (sigwait(&signals, &received) != 0) continue;
    if (received == SIGIO) {
      char word = 0;
      if (::read(channel[0], &word, 1) == 1 && word == kLetQueueGo) {
        ::close(channel[0]);
        sigprocmask(SIG_SETMASK, &previous, nullptr);
        return kQueueLetGo;
      }
      continue;
    }
    if (received != SIGCHLD) {
      ::kill(child, received);  // child > 0: the one process this backend started
      continue;
    }
    // Once the job program has ended, whatever it started that is still
    // there (a processor, its Ghostscript) ends with it: nothing of the
    // job holds CUPS's status pipe open. The group is its own while its
    // leader is not yet waited for.
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != child)
      continue;
    ::kill(-child, SIGKILL);
    if (::waitpid(child, &status, 0) == child) break;
  }
  ::close(channel[0]);
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  signal = WTERMSIG(status);
  return -1;
}

// Runs the job program and waits for it; its exit code. One that a signal
// ended is run again to settle the job: the job printed when what it had
// handed over to the target printer printed, else it failed.
int RunJobProgram(const Account* account, const char* as, const std::string& program, const std::string& root,
                  int document, int argc, char** argv) {
  int signal = 0;
  const int result = StartAndWait(account, as, false, program, root, document, argc, argv, signal);
  if (result == kQueueLetGo) return kBackendHold;
  if (result >= 0) return result;
  const int killedBy = signal;
  std::fprintf(stderr, "INFO: the job program ended by signal %d\n", killedBy);
  const int settled = StartAndWait(account, as, true, program, root, document, argc, argv, signal);
  if (settled == kQueueLetGo) return kBackendHold;
  if (settled == kBackendOk || settled == kBackendCancel) return settled;
  return Fail("the job program ended by signal " + std::to_string(killedBy));
}

}  // namespace

int main(int argc, char** argv) {
  KeepSignalsFromEndingTheJob();
  if (argc == 1) {  // CUPS asks which devices this backend serves
    std::printf("direct %s \"%s\" \"%s\"\n", kDeviceUri, kQueueInfo, kQueueInfo);
    return kBackendOk;
  }
  if (argc < 6 || argc > 7) {
    std::fprintf(stderr, "Usage: %s job-id user title copies options [file]\n", kBackendName);
    return kBackendFailed;
  }
  std::string why;
  const std::optional<std::string> root = QueueRoot(why);
  if (!root) return Fail(why);
  const std::string program = *root + "/" + kJobProgram;
  const int document = OpenRawDocument(argc, argv, why);
  if (argc == 7 && document < 0) return Fail(why);

  if (::geteuid() != 0) {  // a scheduler of a plain user: the job runs as that user
    if (!SafeToRun(program, ::geteuid(), why)) return Fail(why);
    return RunJobProgram(nullptr, kAsSelf, program, *root, document, argc, argv);
  }
  // A program of root's may have taken the statistics' side files away,
  // which no user's job may make: they are made again before the job.
  KeepStatisticsSideFiles(*root, Warn);
  const std::optional<Account> service = LookUp(kServiceAccount);
  if (!service) return Fail(std::string("the print service account ") + kServiceAccount + " does not exist");
  const std::optional<Account> user = LookUp(argv[2]);
  // A name the scheduler did not check gets no account of that name: the
  // job runs as the service account, if the port lets jobs run so at all.
  if (!AuthenticatedJobUser(argv, user)) {
    if (!SafeToRun(program, service->uid, why)) return Fail(why);
    const int result = RunJobProgram(&*service, kAsClaimed, program, *root, document, argc, argv);
    return result == kRunAsServiceAccount ? Fail("the job program asked for the service account twice") : result;
  }
  // Nothing runs as root: a job of root runs as the service account.
  if (user && user->uid != 0) {
    if (!SafeToRun(program, user->uid, why)) return Fail(why);
    const int result = RunJobProgram(&*user, kAsUser, program, *root, document, argc, argv);
    if (result != kRunAsServiceAccount) return result;
  }
  if (!SafeToRun(program, service->uid, why)) {
    if (!user)
      return Fail(std::string("the user ") + argv[2] +
                  " has no account on this computer, and Tovik Sparlo runs each job as its user (" + why + ")");
    return Fail(why);
  }
  const int result = RunJobProgram(&*service, kAsService, program, *root, document, argc, argv);
  return result == kRunAsServiceAccount ? Fail("the job program asked for the service account twice") : result;
}
