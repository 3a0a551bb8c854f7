// tovik-sparlo: the backend of the CUPS queue Tovik_Sparlo. CUPS starts it for
// every job of the queue with the job's id, user, title, copies and options
// and the document (PostScript, from the queue's filters) on standard input,
// or a raw job's in CUPS's spool file, which it opens for the job program.
// It hands the job to the job program of the installation whose machine root
// is recorded beside it (else of the installation for every user of the
// computer), and touches nothing of that machine root itself but the
// statistics' side files, which it makes as root where they are missing
// (statistics_side_files.h). Under a root scheduler (mode 0700: CUPS runs it
// as root) the job program runs as the job's Linux user when the scheduler
// authenticated that user, or as the print service account when it did not,
// when the job's user is root or has no account, or when the port asks for
// it; a backend that does not run as root runs only the jobs of its own
// account. The scheduler vouches for a job's user on the job's first run
// only: the backend remembers the jobs it vouched for (authenticated_jobs.h),
// so that a job run again after it ended (a restart) runs as its user still.
//
// Nothing of the job's user holds up the queue. The backend keeps the
// document in a file of its own before the job program starts, relays what
// the job program says to the scheduler, and forks the keeper of the job's
// run (job_keeper.h), which starts the job program and ends every process of
// it when the scheduler cancels the job or ends the backend, whatever those
// processes do. The queue's clock is the backend's: a document that still
// renders QueueHoldTime after the job started while another job waits, or
// one that cannot render yet behind an earlier job of its user while another
// user's job waits, lets the queue go: the backend ends at once with the job
// held, and the keeper keeps the rendering apart until it is over. Signals
// from CUPS (a cancel is SIGTERM) never end this backend (CUPS would count
// its end by a signal as the job done).
#include <fcntl.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "authenticated_jobs.h"
#include "cups_road.h"
#include "job_keeper.h"
#include "kept_document.h"
#include "platform/cups/job_option_text.h"
#include "platform/linux_account.h"
#include "platform/machine_root_record.h"
#include "platform/printable_text.h"
#include "platform/cups/queue_requests.h"
#include "queue_settings.h"
#include "queue_watch.h"
#include "renderings.h"
#include "safe_program.h"
#include "scheduler_messages.h"
#include "statistics_side_files.h"

using namespace cups_road;

namespace {

using platform::cups::CupsError;
using platform::cups::QueueJob;
using platform::cups::QueueJobState;

using Clock = std::chrono::steady_clock;

constexpr const char* kServiceAccount = platform::kPrintServiceAccount;
// How long a look at the queue may take.
constexpr std::chrono::seconds kPatience(5);
// How long a run of the job that still ends (told to end, or its backend
// killed) is waited for before this run starts.
constexpr auto kEarlierRunWait = std::chrono::seconds(kEndGraceSeconds * 3);

void Warn(const std::string& message) { Say("WARNING", message); }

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
// (returned) are taken by this backend's loop for its whole life, and a
// status pipe CUPS closed is an error, not an end.
sigset_t KeepSignalsFromEndingTheJob() {
  sigset_t cancels;
  sigemptyset(&cancels);
  for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&cancels, s);
  sigprocmask(SIG_BLOCK, &cancels, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
  return cancels;
}

// Who runs the job program, decided before it starts; a failure ends the
// job with its reason (`failed`, the code).
struct Runs {
  KeeperStart start;
  std::optional<int> failed;
};

// The job's runs under this backend's account: under a root scheduler as
// the job's user or the print service account, never as root; else as this
// account, for its own jobs only.
Runs DecideRuns(char** argv, const std::string& program) {
  Runs runs;
  KeeperStart& s = runs.start;
  std::string why;
  if (::geteuid() != 0) {
    const auto self = platform::LookUpAccount(::geteuid());
    const std::string name = self ? self->name : std::to_string(::geteuid());
    // CUPS runs the backend as the print service's account when its mode
    // lets others read it: it would print another's job as its own.
    if (!self || name != argv[2]) {
      runs.failed = Fail("the job of " + std::string(argv[2]) + " is not printed as " + name +
                         ": the queue's backend runs as " + name + ", not as root, and Tovik Sparlo runs each job " +
                         "as its user (the backend must be root's, mode 0700, as `sparlo-install --system ... " +
                         "--cups` installs it)");
      return runs;
    }
    if (!SafeToRun(program, ::geteuid(), why)) runs.failed = Fail(why);
    s.first = {std::nullopt, kAsSelf};
    return runs;
  }
  const std::optional<Account> service = LookUp(kServiceAccount);
  if (!service) {
    runs.failed = Fail(std::string("the print service account ") + kServiceAccount + " does not exist");
    return runs;
  }
  const std::optional<Account> user = LookUp(argv[2]);
  // A name the scheduler did not check gets no account of that name: the
  // job runs as the service account, if the port lets jobs run so at all.
  if (!AuthenticatedJobUser(argv, user)) {
    if (!SafeToRun(program, service->uid, why)) runs.failed = Fail(why);
    s.first = {service, kAsClaimed};
    s.noService = "the job program asked for the service account twice";
    return runs;
  }
  // Nothing runs as root: a job of root runs as the service account.
  std::string serviceWhy;
  const bool serviceRuns = SafeToRun(program, service->uid, serviceWhy);
  if (user && user->uid != 0) {
    if (!SafeToRun(program, user->uid, why)) runs.failed = Fail(why);
    s.first = {user, kAsUser};
    if (serviceRuns) s.asService = KeptRun{service, kAsService};
    s.noService = serviceWhy;
    return runs;
  }
  if (!serviceRuns) {
    runs.failed = Fail(user ? serviceWhy
                            : std::string("the user ") + argv[2] +
                                  " has no account on this computer, and Tovik Sparlo runs each job as its user (" +
                                  serviceWhy + ")");
    return runs;
  }
  s.first = {service, kAsService};
  s.noService = "the job program asked for the service account twice";
  return runs;
}

// Runs of the queue's jobs that rendered apart and have ended, left held by
// a scheduler that crashed and came back with an older state of them (or
// whose keeper could not let them go): let go now, so that each ends as it
// went.
void LetGoRenderingsThatEnded(Renderings& renderings, int self) {
  try {
    for (const QueueJob& job : platform::cups::OpenJobsOfQueue(kQueueName, kPatience))
      if (job.id != self && job.state == QueueJobState::Held && job.message.rfind(kRenderingApart, 0) == 0 &&
          !renderings.Runs(job.id, job.uuid))
        platform::cups::ReleaseQueueJob(job.id, kPatience);
  } catch (const std::exception&) {
    // out of reach now, or let go by another meanwhile: the next job tries again
  }
  renderings.PruneEnds();
}

// The folder of the runs, when the scheduler names its cache folder.
std::unique_ptr<Renderings> OpenRenderings() {
  const char* cache = std::getenv("CUPS_CACHEDIR");
  if (cache == nullptr) return nullptr;
  try {
    return std::make_unique<Renderings>(cache);
  } catch (const std::exception& e) {
    Warn(std::string("the job cannot render apart from the queue: ") + e.what());
    return nullptr;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const sigset_t cancels = KeepSignalsFromEndingTheJob();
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
  const int raw = OpenRawDocument(argc, argv, why);
  if (argc == 7 && raw < 0) return Fail(why);

  // The job's run is root's to keep: one at a time (a run that the scheduler
  // stopped to run the job again sees at once that this one waits), and one
  // that rendered apart ends the job as it went.
  const AuthenticatedJob job = JobOf(argv, std::nullopt);
  int lock = -1;
  std::unique_ptr<Renderings> renderings = job.id > 0 && !job.uuid.empty() ? OpenRenderings() : nullptr;
  if (renderings) {
    try {
      switch (renderings->TakeRun(job.id, job.uuid, kEarlierRunWait, lock)) {
        case Renderings::Taken::Yes: break;
        case Renderings::Taken::Apart:
          Warn(kEarlierRunRendersApart);
          return kBackendHold;
        case Renderings::Taken::Busy:
          Warn("an earlier run of this job still ends; the job runs again later");
          return kBackendRetry;
      }
    } catch (const std::exception& e) {
      Warn(std::string("the job cannot render apart from the queue: ") + e.what());
      renderings.reset();
    }
  }
  if (renderings) {
    LetGoRenderingsThatEnded(*renderings, job.id);
    if (const std::optional<RunEnd> end = renderings->TakeEnd(job.id, job.uuid)) {
      renderings->EndRun(job.id, lock);
      if (end->cancelled) {
        Say("INFO", "the job was cancelled while its document rendered apart from the queue");
        return kBackendCancel;
      }
      if (!end->printed) return Fail(end->reason);
      Say("INFO", "the document rendered apart from the queue and was printed");
      return kBackendOk;
    }
  }

  // A program of root's may have taken the statistics' side files away,
  // which no user's job may make: they are made again before the job.
  if (::geteuid() == 0) KeepStatisticsSideFiles(*root, Warn);
  Runs runs = DecideRuns(argv, program);
  if (runs.failed) return *runs.failed;
  KeeperStart& start = runs.start;
  start.job = job.id;
  start.uuid = job.uuid;
  start.program = program;
  start.root = *root;
  start.user = argv[2];
  for (int i = 1; i < 6; ++i) start.arguments.push_back(argv[i]);
  start.lock = lock;
  start.renderings = renderings.get();

  // The document is the backend's until the run has read it.
  if (raw >= 0) {
    start.document = raw;
  } else {
    const char* temporary = std::getenv("TMPDIR");
    start.document = KeepDocument(STDIN_FILENO, temporary != nullptr && *temporary == '/' ? temporary : "/tmp", why);
    if (start.document < 0) return Fail(why);
  }
  int status[2], keeper[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, status) != 0 ||
      ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, keeper) != 0)
    return Fail(std::string("cannot start the job program: ") + std::strerror(errno));
  ::shutdown(status[0], SHUT_WR);
  ::shutdown(status[1], SHUT_RD);
  start.status = status[1];
  start.backend = keeper[1];
  start.scheduler = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  const int signals = ::signalfd(-1, &cancels, SFD_CLOEXEC | SFD_NONBLOCK);
  if (signals < 0) return Fail(std::string("cannot start the job program: ") + std::strerror(errno));
  QueueSettings settings(program, *root);
  std::fflush(stderr);
  const pid_t forked = ::fork();
  if (forked < 0) return Fail(std::string("cannot start the job program: ") + std::strerror(errno));
  if (forked == 0) {
    ::close(status[0]);
    ::close(keeper[0]);
    ::close(signals);
    KeepJob(start);
  }
  for (int fd : {status[1], keeper[1], start.document, start.lock, start.scheduler})
    if (fd >= 0) ::close(fd);
  return QueueWatch(keeper[0], status[0], signals, argv[2], job.id, start.renderings, settings).Run();
}
