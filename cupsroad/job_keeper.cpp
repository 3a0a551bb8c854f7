#include "job_keeper.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "cups_road.h"
#include "backend_wait_time.h"
#include "keeper_words.h"
#include "platform/errors.h"
#include "platform/printable_text.h"
#include "platform/cups/out_of_reach.h"
#include "platform/cups/queue_requests.h"
#include "platform/print_service_outage.h"
#include "renderings.h"
#include "scheduler_messages.h"

namespace cups_road {

namespace {

using platform::cups::CupsError;
using platform::cups::QueueJob;
using platform::cups::QueueJobState;

using Clock = std::chrono::steady_clock;

// How long a look at the scheduler may take.
constexpr std::chrono::seconds kFollowPatience(10);

// A run apart looks at its job in the scheduler once a second.
constexpr auto kFollowEvery = std::chrono::seconds(1);
// How long the job's next run may take to come, once its backend is gone
// and the scheduler prints the job still, before the backend counts as
// killed alone: the scheduler ends the job soon after its backend.
constexpr auto kKilledAloneWait = std::chrono::milliseconds(500);
// The word a job cancelled while it rendered apart keeps in the queue.
constexpr const char* kCancelledApart = "the job was cancelled while its document rendered apart from the queue";

// What the keeper hears from a run of the job program.
WordReader JobWords() {
  return WordReader(std::string{word::kWaitsForPort, word::kRenders}, std::string{word::kEnded, word::kCancelInQueue});
}

class Keeper {
 public:
  explicit Keeper(const KeeperStart& start) : s_(start), scheduler_(start.scheduler) {}
  [[noreturn]] void Run();

 private:
  enum class Phase { First, AsService, Settle };

  void Start(const KeptRun& who, Phase phase, bool signalled);
  void Ended(int status);
  void Done(int code);
  void FromBackend(const Word& word);
  void FromJob(const Word& word);
  void BackendGone();
  bool KilledAlone();
  void HearJob();
  void LeaveTheScheduler();
  void Terminate();
  void FollowApart();
  void FinishApart();
  std::chrono::milliseconds UntilNext() const;

  const KeeperStart& s_;
  pid_t run_ = 0;
  int scheduler_ = -1;
  int channel_ = -1;  // to the job program
  Phase phase_ = Phase::First;
  bool backendHere_ = true, apart_ = false, terminating_ = false, killed_ = false;
  int signalled_ = 0;  // the signal that ended the first run, when not ours
  Clock::time_point killAt_{}, nextFollow_{};
  std::optional<Word> end_;
  WordReader fromBackend_{std::string{word::kCancel, word::kLeave}, std::string{word::kWaitTime}};
  WordReader fromJob_ = JobWords();
};

void Keeper::Start(const KeptRun& who, Phase phase, bool signalled) {
  phase_ = phase;
  end_.reset();
  killed_ = false;
  if (channel_ >= 0) ::close(channel_);
  channel_ = -1;
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return Done(kBackendFailed);
  const pid_t keeper = ::getpid();
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(pair[0]);
    ::close(pair[1]);
    return Done(kBackendFailed);
  }
  if (child == 0) {
    // The run's descriptors: the document, no output of its own, its word
    // through the backend, and its channel as descriptor 3; nothing else of
    // this process's or the scheduler's.
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0 || ::dup2(s_.document, STDIN_FILENO) != STDIN_FILENO || ::lseek(STDIN_FILENO, 0, SEEK_SET) != 0 ||
        ::dup2(null, STDOUT_FILENO) != STDOUT_FILENO || ::dup2(s_.status, STDERR_FILENO) != STDERR_FILENO ||
        ::dup2(pair[1], 3) != 3 || ::close_range(4, ~0U, 0) != 0)
      _exit(kBackendFailed);
    ::setenv(kQueueChannelVariable, "3", 1);
    if (who.account) {
      std::string why;
      if (!platform::BecomeAccount(*who.account, why)) {
        _exit(Fail("cannot run the job: " + why));
      }
      if (::chdir(who.account->home.c_str()) != 0 && ::chdir("/") != 0) _exit(kBackendFailed);
    }
    // A group of its own, which the keeper ends as a whole; the parent-death
    // signal after the change of identity, which clears it.
    if (::setpgid(0, 0) != 0 || ::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != keeper)
      _exit(kBackendFailed);
    ::setenv("SPARLO_ROOT", s_.root.c_str(), 1);
    ::setenv("SPARLO_USER", s_.user.c_str(), 1);
    ::unsetenv("TMPDIR");  // the scheduler's, which only it and its filters may write
    std::vector<std::string> texts{s_.program, "--as=" + who.as};
    if (phase == Phase::Settle) texts.push_back("--settle");
    if (signalled) texts.push_back("--signalled");
    texts.insert(texts.end(), s_.arguments.begin(), s_.arguments.end());
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    // The cancel signals stay blocked: the job program takes them as it
    // starts, and one that comes before is not lost.
    sigset_t cancels;
    sigemptyset(&cancels);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&cancels, signal);
    ::signal(SIGPIPE, SIG_DFL);
    ::sigprocmask(SIG_SETMASK, &cancels, nullptr);
    ::execv(s_.program.c_str(), argv.data());
    _exit(Fail("cannot start the job program " + s_.program + ": " + std::strerror(errno)));
  }
  ::close(pair[1]);
  channel_ = pair[0];
  run_ = child;
  fromJob_ = JobWords();
  if (terminating_) killAt_ = Clock::now() + std::chrono::seconds(kEndGraceSeconds);
}

// The run's end: whatever it started that is still there ends with it; a
// run that asks for the service account, or that a signal ended, is
// followed by another.
void Keeper::Ended(int status) {
  HearJob();  // what it said before it ended
  ::kill(-run_, SIGKILL);
  run_ = 0;
  if (WIFEXITED(status)) {
    const int code = WEXITSTATUS(status);
    if (code == kRunAsServiceAccount && phase_ == Phase::First && s_.asService && !terminating_)
      return Start(*s_.asService, Phase::AsService, false);
    if (code == kRunAsServiceAccount) {
      return Done(Fail(s_.noService));
    }
    if (phase_ != Phase::Settle || signalled_ == 0) return Done(code);
    // A run that settles the job after a signal ended the one before.
    if (code == kBackendOk || code == kBackendCancel || code == kBackendHold) return Done(code);
    return Done(Fail("the job program ended by signal " + std::to_string(signalled_)));
  }
  // Ended by a signal: the job is settled by what it handed over. After a
  // run that was told to end and did not, the settling run is told to end
  // at once too (a cancel, or the scheduler stopping).
  const bool ours = terminating_;
  if (phase_ == Phase::Settle) {
    if (signalled_ != 0) Say("ERROR", "the job program ended by signal " + std::to_string(signalled_));
    return Done(ours ? kBackendCancel : kBackendFailed);
  }
  if (!ours) {
    signalled_ = WTERMSIG(status);
    Say("INFO", "the job program ended by signal " + std::to_string(signalled_));
  }
  Start(phase_ == Phase::AsService ? *s_.asService : s_.first, Phase::Settle, ours);
}

void Keeper::Done(int code) {
  if (backendHere_) {
    SendWords(s_.backend, LineWord(word::kExit, std::to_string(code)));
  } else if (apart_) {
    FinishApart();
  }
  _exit(0);
}

void Keeper::FromBackend(const Word& word) {
  if (word.letter == word::kWaitTime) {
    unsigned seconds = 0;
    const auto [stop, error] = std::from_chars(word.text.data(), word.text.data() + word.text.size(), seconds);
    if (error == std::errc() && stop == word.text.data() + word.text.size()) SetWaitTime(std::chrono::seconds(seconds));
    return;
  }
  if (word.letter == word::kCancel) {
    LeaveTheScheduler();  // it ended the job itself
    return Terminate();
  }
  // The queue is let go: the run goes on apart, unless it settles or ends.
  if (run_ == 0 || phase_ == Phase::Settle || terminating_ || s_.lock < 0) {
    SendWords(s_.backend, std::string(1, word::kStays));
    return;
  }
  Renderings::MarkApart(s_.lock, s_.uuid);
  LeaveTheScheduler();
  apart_ = true;
  SendWords(channel_, std::string(1, word::kQueueLetGo));
  SendWords(s_.backend, std::string(1, word::kLeft));
  backendHere_ = false;
  nextFollow_ = Clock::now() + kFollowEvery;
}

void Keeper::FromJob(const Word& word) {
  if (word.letter == word::kEnded) {
    end_ = word;
  } else if (word.letter == word::kCancelInQueue) {
    // At once: the scheduler ends the job soon after its backend.
    try {
      platform::cups::CancelQueueJob(s_.job, platform::PrintableText(word.text, platform::kMostMessageBytes),
                                     kFollowPatience);
    } catch (const std::exception&) {
      // ended there already, or out of reach
    }
  } else if (backendHere_) {
    SendWords(s_.backend, std::string(1, word.letter));
  }
}

void Keeper::LeaveTheScheduler() {
  if (scheduler_ >= 0) ::close(scheduler_);
  scheduler_ = -1;
}

// Hears all the run has said so far, without waiting; its channel closes
// once every process of the run has let it go.
void Keeper::HearJob() {
  char buffer[4096];
  while (channel_ >= 0) {
    const ssize_t n = ::recv(channel_, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return;
    if (n <= 0) {
      ::close(channel_);
      channel_ = -1;
      return;
    }
    for (const Word& word : fromJob_.Feed({buffer, static_cast<std::size_t>(n)})) FromJob(word);
  }
}

// The backend ended without letting the queue go: the run ends. The
// scheduler stopped it by force to run the job again (the job waits there
// again, or its next run waits for this one), or ended the job (cancelled,
// purged, held); or the backend was killed alone, and the job program,
// told so, keeps the scheduler from counting the job completed.
void Keeper::BackendGone() {
  backendHere_ = false;
  if (apart_ || run_ == 0 || terminating_) return;
  if (KilledAlone()) SendWords(channel_, std::string(1, word::kBackendGone));
  Terminate();
}

bool Keeper::KilledAlone() {
  const auto giveUp = Clock::now() + kKilledAloneWait;
  for (;;) {
    try {
      const std::optional<QueueJob> job = platform::cups::LookAtQueueJob(s_.job, kFollowPatience);
      if (!job || job->uuid != s_.uuid || job->state != QueueJobState::Printing) return false;
      if (s_.renderings != nullptr && s_.renderings->NextRunWaits(s_.job)) return false;
    } catch (const std::exception&) {
      return false;  // the scheduler stops, or is gone
    }
    if (Clock::now() >= giveUp) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

void Keeper::Terminate() {
  if (terminating_) return;
  terminating_ = true;
  killAt_ = Clock::now() + std::chrono::seconds(kEndGraceSeconds);
  if (run_ == 0) return;
  ::kill(run_, SIGTERM);
  ::kill(-run_, SIGCONT);  // a stopped process takes no signal but the kill
}

// A run apart ends with its job in the scheduler: cancelled, or no longer
// known there.
void Keeper::FollowApart() {
  nextFollow_ = Clock::now() + kFollowEvery;
  if (terminating_ || run_ == 0) return;
  try {
    const std::optional<QueueJob> job = platform::cups::LookAtQueueJob(s_.job, kFollowPatience);
    if (!job || job->uuid != s_.uuid || job->state == QueueJobState::Ended) Terminate();
  } catch (const std::exception&) {
    // out of reach: asked again
  }
}

// The run apart is over: its end is kept for the job's next run, which the
// scheduler starts once the job is let go (or it is cancelled there, when the
// run was), waiting for a print service out of reach as long as the machine
// waits for it. One away longer leaves the job held, as it said: the next job
// of anyone lets it go on (LetGoRenderingsThatEnded), and its next run ends
// it as it went.
void Keeper::FinishApart() {
  std::optional<RunEnd> end;
  if (end_ && !end_->text.empty()) {
    const char letter = end_->text[0];
    const std::string reason = RecordableReason(end_->text.substr(1));
    if (letter == word::kEndPrinted) end = RunEnd{s_.uuid, true, {}, false};
    if (letter == word::kEndFailed) end = RunEnd{s_.uuid, false, reason.empty() ? "the job failed" : reason, false};
    if (letter == word::kEndCancelled) end = RunEnd{s_.uuid, false, {}, true};
  }
  const bool cancelled = end && end->cancelled;
  if (end) {
    try {
      s_.renderings->KeepEnd(s_.job, *end);
    } catch (const std::exception&) {
      end.reset();  // the next run learns the end again, by what was handed over
    }
  }
  s_.renderings->EndRun(s_.job, s_.lock);
  bool over = false;
  try {
    platform::cups::WhileOutOfReach([&] {
      const std::chrono::milliseconds patience = platform::print_service::LeftToWait();
      const std::optional<QueueJob> job = platform::cups::LookAtQueueJob(s_.job, patience);
      over = !job || job->uuid != s_.uuid || job->state == QueueJobState::Ended;
      if (over) return;
      if (cancelled) {
        platform::cups::CancelQueueJob(s_.job, kCancelledApart, patience);
        over = true;
      } else if (job->state == QueueJobState::Held) {
        platform::cups::ReleaseQueueJob(s_.job, patience);
      }
    });
  } catch (const std::exception&) {
    // Out of reach beyond the wait, or refused: the job stays held.
  }
  if (over && end) s_.renderings->TakeEnd(s_.job, s_.uuid);  // for no run
}

std::chrono::milliseconds Keeper::UntilNext() const {
  auto next = Clock::time_point::max();
  if (terminating_ && run_ != 0 && !killed_) next = std::min(next, killAt_);
  if (apart_ && !terminating_) next = std::min(next, nextFollow_);
  if (next == Clock::time_point::max()) return std::chrono::milliseconds(-1);
  return std::max(std::chrono::milliseconds(0),
                  std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()) +
                      std::chrono::milliseconds(1));
}

void Keeper::Run() {
  sigset_t children;
  sigemptyset(&children);
  sigaddset(&children, SIGCHLD);
  ::sigprocmask(SIG_BLOCK, &children, nullptr);
  const int ended = ::signalfd(-1, &children, SFD_CLOEXEC | SFD_NONBLOCK);
  if (ended < 0) Done(kBackendFailed);
  Start(s_.first, Phase::First, false);
  for (;;) {
    pollfd fds[3] = {{ended, POLLIN, 0}, {backendHere_ ? s_.backend : -1, POLLIN, 0}, {channel_, POLLIN, 0}};
    const auto wait = UntilNext();
    if (::poll(fds, 3, static_cast<int>(wait.count())) < 0 && errno != EINTR) Done(kBackendFailed);
    if (fds[0].revents != 0) {
      signalfd_siginfo info{};
      while (::read(ended, &info, sizeof info) == sizeof info) {
      }
      int status = 0;
      if (run_ != 0 && ::waitpid(run_, &status, WNOHANG) == run_) Ended(status);
    }
    char buffer[4096];
    if (fds[1].revents != 0) {
      const ssize_t n = ::read(s_.backend, buffer, sizeof buffer);
      if (n <= 0 && !(n < 0 && errno == EINTR)) {
        BackendGone();
      } else if (n > 0) {
        for (const Word& word : fromBackend_.Feed({buffer, static_cast<std::size_t>(n)})) FromBackend(word);
      }
    }
    if (channel_ >= 0 && fds[2].revents != 0) HearJob();
    const auto now = Clock::now();
    if (terminating_ && run_ != 0 && !killed_ && now >= killAt_) {
      ::kill(-run_, SIGKILL);
      killed_ = true;
    }
    if (apart_ && now >= nextFollow_) FollowApart();
  }
}

}  // namespace

void KeepJob(const KeeperStart& start) {
  ::setsid();
  // Nothing of the scheduler's stays open here: what the keeper says goes
  // through the backend with the job program's words.
  const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null < 0 || ::dup2(null, STDIN_FILENO) < 0 || ::dup2(null, STDOUT_FILENO) < 0 ||
      ::dup2(start.status, STDERR_FILENO) < 0)
    _exit(kBackendFailed);
  std::vector<int> kept{null, start.document, start.status, start.backend, start.lock, start.scheduler};
  if (start.renderings != nullptr) kept.push_back(start.renderings->Folder());
  for (int fd = 3; fd <= *std::max_element(kept.begin(), kept.end()) || fd < 5; ++fd)
    if (std::find(kept.begin(), kept.end(), fd) == kept.end()) ::close(fd);
  Keeper(start).Run();
}

}  // namespace cups_road
