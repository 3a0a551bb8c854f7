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
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
#include <vector>

#include "authenticated_jobs.h"
#include "cups_road.h"
#include "job_keeper.h"
#include "keeper_words.h"
#include "kept_document.h"
#include "platform/cups/job_option_text.h"
#include "platform/linux_account.h"
#include "platform/machine_root_record.h"
#include "platform/printable_text.h"
#include "platform/cups/queue_requests.h"
#include "renderings.h"
#include "statistics_side_files.h"

using namespace cups_road;

namespace {

using platform::cups::CupsError;
using platform::cups::QueueJob;
using platform::cups::QueueJobState;

using Clock = std::chrono::steady_clock;

constexpr const char* kServiceAccount = platform::kPrintServiceAccount;
// How long a look at the queue may take, and how often the queue is looked
// at once the document could give way.
constexpr std::chrono::seconds kPatience(5);
constexpr auto kLookEvery = std::chrono::seconds(1);
// How long a run of the job that still ends (told to end, or its backend
// killed) is waited for before this run starts.
constexpr auto kEarlierRunWait = std::chrono::seconds(kEndGraceSeconds * 3);
// How long the keeper is waited for once the job is cancelled: then the
// queue goes on, and the keeper ends the job's processes by itself.
constexpr auto kCancelWait = std::chrono::seconds(kEndGraceSeconds + 2);
// How long the machine's QueueHoldTime is waited for.
constexpr auto kHoldTimeWait = std::chrono::seconds(5);

// The reason CUPS shows and logs for the job, printable text only.
int Fail(const std::string& message) {
  std::fprintf(stderr, "ERROR: %s\n", platform::PrintableText(message, platform::kMostMessageBytes).c_str());
  return kBackendFailed;
}

void Say(const char* level, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", level, platform::PrintableText(message, platform::kMostMessageBytes).c_str());
}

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
// are taken by this backend's loop for its whole life, and a status pipe
// CUPS closed is an error, not an end.
void KeepSignalsFromEndingTheJob() {
  sigset_t signals;
  sigemptyset(&signals);
  for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&signals, s);
  sigprocmask(SIG_BLOCK, &signals, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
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

// QueueHoldTime, as the installation's job program reads the machine's
// setting: run as an account that may read it and that no user can hold
// up (the print service's, or the machine root's own user), with a bound.
class HoldTime {
 public:
  HoldTime(const std::string& program, const std::string& root) {
    std::optional<Account> reader;
    if (::geteuid() == 0) {
      struct stat st {};
      reader = ::stat(root.c_str(), &st) == 0 && st.st_uid != 0 ? platform::LookUpAccount(st.st_uid)
                                                                 : LookUp(kServiceAccount);
      std::string why;
      if (!reader || !SafeToRun(program, reader->uid, why)) return;
    }
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      const int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, STDIN_FILENO);
      ::dup2(out[1], STDOUT_FILENO);
      ::dup2(null, STDERR_FILENO);
      ::close_range(3, ~0U, 0);
      std::string why;
      if (reader && !platform::BecomeAccount(*reader, why)) _exit(1);
      ::setenv("SPARLO_ROOT", root.c_str(), 1);
      ::setenv("SPARLO_USER", reader ? reader->name.c_str() : "", 1);
      if (!reader) ::unsetenv("SPARLO_USER");
      sigset_t none;
      sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      ::execl(program.c_str(), program.c_str(), "--queue-hold-time", static_cast<char*>(nullptr));
      _exit(1);
    }
    ::close(out[1]);
    if (pid_ < 0) {
      ::close(out[0]);
      return;
    }
    out_ = out[0];
  }
  ~HoldTime() { Stop(); }
  HoldTime(const HoldTime&) = delete;
  HoldTime& operator=(const HoldTime&) = delete;

  int Fd() const { return out_; }
  // Reads what the reader said; the setting once it is known.
  void Hear() {
    char buffer[64];
    const ssize_t n = ::read(out_, buffer, sizeof buffer);
    if (n > 0 && said_.size() < 32) said_.append(buffer, static_cast<std::size_t>(n));
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
      unsigned seconds = 0;
      const auto [end, error] = std::from_chars(said_.data(), said_.data() + said_.size(), seconds);
      if (error == std::errc() && end != said_.data() && (end == said_.data() + said_.size() || *end == '\n'))
        seconds_ = std::chrono::seconds(seconds);
      Stop();
    }
  }
  // The hold time: the machine's once it is known, else the default.
  std::chrono::seconds Seconds() const { return seconds_.value_or(std::chrono::seconds(kDefaultQueueHoldSeconds)); }
  bool Asking(Clock::time_point start) {
    if (out_ >= 0 && Clock::now() >= start + kHoldTimeWait) Stop();
    return out_ >= 0;
  }

 private:
  void Stop() {
    if (out_ >= 0) ::close(out_);
    out_ = -1;
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }

  pid_t pid_ = -1;
  int out_ = -1;
  std::string said_;
  std::optional<std::chrono::seconds> seconds_;
};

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

// The backend's part of the job: it relays the job program's word to the
// scheduler, passes a cancel on to the keeper, keeps the queue's clock, and
// ends as the job ends here.
class QueueWatch {
 public:
  QueueWatch(int keeper, int status, int signals, const std::string& user, int job, Renderings* renderings,
             HoldTime& hold)
      : keeper_(keeper), status_(status), signals_(signals), user_(user), job_(job), renderings_(renderings),
        hold_(hold), start_(Clock::now()) {}

  int Run() {
    for (;;) {
      pollfd fds[4] = {{keeper_, POLLIN, 0}, {status_, POLLIN, 0}, {signals_, POLLIN, 0}, {hold_.Fd(), POLLIN, 0}};
      ::poll(fds, 4, static_cast<int>(UntilNext().count()));
      if (fds[1].revents != 0) Relay();
      if (fds[3].revents != 0) hold_.Hear();
      if (fds[2].revents != 0) Signalled();
      if (fds[0].revents != 0) {
        char buffer[256];
        const ssize_t n = ::read(keeper_, buffer, sizeof buffer);
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
          Relay();
          return cancelled_ ? kBackendCancel : Fail("the keeper of the job's run ended before the job");
        }
        for (const Word& word : fromKeeper_.Feed({buffer, static_cast<std::size_t>(n > 0 ? n : 0)}))
          if (const std::optional<int> code = Heard(word)) return *code;
      }
      const auto now = Clock::now();
      if (cancelled_ && now >= cancelledAt_ + kCancelWait) return kBackendCancel;
      if (!cancelled_ && !leaving_ && renderings_ != nullptr && now >= nextLook_ && Due(now)) LookAtTheQueue(now);
    }
  }

 private:
  // Passes on what the job program said; without waiting, once more than it
  // has said may be there. Once all of the job has closed it, it is done.
  void Relay() {
    char buffer[16384];
    while (status_ >= 0) {
      const ssize_t n = ::recv(status_, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n < 0 && errno == EINTR) continue;
      if (n == 0) status_ = -1;
      if (n <= 0) return;
      for (const char* at = buffer; at < buffer + n;) {
        const ssize_t written = ::write(STDERR_FILENO, at, static_cast<std::size_t>(buffer + n - at));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) break;
        at += written;
      }
    }
  }

  void Signalled() {
    signalfd_siginfo info{};
    while (::read(signals_, &info, sizeof info) == sizeof info) {
    }
    if (cancelled_) return;
    cancelled_ = true;
    cancelledAt_ = Clock::now();
    Send(std::string(1, word::kCancel));
  }

  std::optional<int> Heard(const Word& word) {
    switch (word.letter) {
      case word::kWaitsForPort:
        waitsForPort_ = true;
        nextLook_ = Clock::now();
        break;
      case word::kRenders: waitsForPort_ = false; break;
      case word::kStays: leaving_ = false; break;
      case word::kLeft:
        Relay();
        Warn(kRenderingApartWord);
        return kBackendHold;
      case word::kExit: {
        Relay();
        int code = kBackendFailed;
        std::from_chars(word.text.data(), word.text.data() + word.text.size(), code);
        return code;
      }
    }
    return std::nullopt;
  }

  // Whether the document may give way now: after the hold time, or at once
  // while it waits for its port.
  bool Due(Clock::time_point now) {
    if (waitsForPort_) return true;
    if (hold_.Asking(start_)) return false;
    return now >= start_ + hold_.Seconds();
  }

  // Another job waits: after the hold time any; while the document waits for
  // its port, another user's, or one of its user's that rendered apart and
  // only ends (it could not render either, otherwise).
  void LookAtTheQueue(Clock::time_point now) {
    nextLook_ = now + kLookEvery;
    const bool pastHold = !hold_.Asking(start_) && now >= start_ + hold_.Seconds();
    try {
      for (const QueueJob& job : platform::cups::OpenJobsOfQueue(kQueueName, kPatience)) {
        if (job.id == job_ || job.state != QueueJobState::Waiting) continue;
        if (pastHold || strcasecmp(job.user.c_str(), user_.c_str()) != 0 || renderings_->HasEnd(job.id, job.uuid)) {
          leaving_ = true;
          Relay();
          Send(std::string(1, word::kLeave));
          return;
        }
      }
    } catch (const std::exception&) {
      // out of reach: the queue is looked at again
    }
  }

  void Send(const std::string& bytes) { ::send(keeper_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }

  std::chrono::milliseconds UntilNext() const {
    if (cancelled_) return Until(cancelledAt_ + kCancelWait);
    if (leaving_ || renderings_ == nullptr) return std::chrono::milliseconds(-1);
    if (waitsForPort_) return Until(nextLook_);
    if (hold_.Fd() >= 0) return Until(start_ + kHoldTimeWait);
    return Until(std::max(nextLook_, start_ + hold_.Seconds()));
  }
  static std::chrono::milliseconds Until(Clock::time_point when) {
    return std::max(std::chrono::milliseconds(0),
                    std::chrono::duration_cast<std::chrono::milliseconds>(when - Clock::now()) +
                        std::chrono::milliseconds(1));
  }

  const int keeper_;
  int status_;
  const int signals_;
  const std::string user_;
  const int job_;
  Renderings* const renderings_;
  HoldTime& hold_;
  const Clock::time_point start_;
  Clock::time_point nextLook_{}, cancelledAt_{};
  bool waitsForPort_ = false, leaving_ = false, cancelled_ = false;
  WordReader fromKeeper_{std::string{word::kWaitsForPort, word::kRenders, word::kLeft, word::kStays},
                         std::string{word::kExit}};
};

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
          Warn("the document is still rendering apart from the queue; this job ends once it has been handed over");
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
  sigset_t cancels;
  sigemptyset(&cancels);
  for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&cancels, s);
  const int signals = ::signalfd(-1, &cancels, SFD_CLOEXEC | SFD_NONBLOCK);
  if (signals < 0) return Fail(std::string("cannot start the job program: ") + std::strerror(errno));
  HoldTime hold(program, *root);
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
  return QueueWatch(keeper[0], status[0], signals, argv[2], job.id, start.renderings, hold).Run();
}
