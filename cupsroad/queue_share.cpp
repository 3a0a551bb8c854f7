#include "queue_share.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <utility>

#include "cups_road.h"
#include "platform/cups/cups_error.h"
#include "platform/cups/jobs.h"
#include "platform/errors.h"
#include "platform/platform_settings.h"
#include "platform/print_handover.h"
#include "platform/printable_text.h"

namespace ps = platform::print_service;

namespace {

// How long a job's rendering may keep other jobs waiting:
// HKLM\SOFTWARE\Tovik\Platform "QueueHoldTime" (REG_DWORD, seconds).
constexpr win::DWORD kDefaultQueueHoldSeconds = 5;
// How often the queue, and then the job, are looked at.
constexpr auto kLookEvery = std::chrono::seconds(1);

int ChannelFromEnvironment() {
  const char* text = std::getenv(cups_road::kQueueChannelVariable);
  if (text == nullptr) return -1;
  ::unsetenv(cups_road::kQueueChannelVariable);  // nothing this program starts has it
  int fd = -1;
  const char* end = text + std::strlen(text);
  const auto [stop, error] = std::from_chars(text, end, fd);
  if (error != std::errc() || stop != end || fd < 3) return -1;
  return fd;
}

}  // namespace

QueueShare::QueueShare(StatusRelay& relay, CancelOnSignal& cancel, std::function<void(const std::string&)> log)
    : relay_(relay), cancel_(cancel), log_(std::move(log)), start_(std::chrono::steady_clock::now()), channel_(ChannelFromEnvironment()) {
  if (channel_ >= 0) ::fcntl(channel_, F_SETFD, FD_CLOEXEC);
}

QueueShare::~QueueShare() {
  Rendered();
  if (channel_ >= 0) ::close(channel_);
  if (lock_ >= 0) ::close(lock_);
}

bool QueueShare::Begin(int schedulerJob, const std::string& incoming, const std::string& user) {
  lock_ = ps::LockIncomingJobRun(incoming);
  if (lock_ < 0) return false;
  job_ = schedulerJob;
  incoming_ = incoming;
  user_ = user;
  return true;
}

void QueueShare::Spooled() {
  std::lock_guard lock(mutex_);
  if (channel_ < 0 || job_ == 0 || watcher_.joinable() || rendered_) return;
  watcher_ = std::thread([this] {
    try {
      Watch();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "the queue is not let go: %s\n", e.what());
    }
  });
}

void QueueShare::Rendered() {
  {
    std::lock_guard lock(mutex_);
    rendered_ = true;
  }
  changed_.notify_all();
  if (watcher_.joinable() && watcher_.get_id() != std::this_thread::get_id()) watcher_.join();
}

bool QueueShare::LetGo() {
  std::lock_guard lock(mutex_);
  return letGo_;
}

void QueueShare::Watch() {
  const auto hold = std::chrono::seconds(platform::PlatformNumber("QueueHoldTime").value_or(kDefaultQueueHoldSeconds));
  std::unique_lock lock(mutex_);
  if (changed_.wait_until(lock, start_ + hold, [this] { return rendered_; })) return;
  // Until the document is rendered: another job waiting lets the queue go.
  while (!letGo_) {
    lock.unlock();
    bool waits = false, mayChange = false;
    try {
      // A run that could not let the job go on when done keeps the queue.
      waits = platform::cups::OtherJobWaitsAt(cups_road::kQueueName, job_);
      mayChange = waits && platform::cups::MayChangeJob(job_, user_);
      if (waits && !mayChange) return;
    } catch (const std::exception&) {
    }
    lock.lock();
    if (rendered_) return;
    if (mayChange) {
      LetGoOfTheQueue();
      break;
    }
    if (changed_.wait_for(lock, kLookEvery, [this] { return rendered_; })) return;
  }
  // Then the job is followed in the queue: ended there, it ends here.
  while (!changed_.wait_for(lock, kLookEvery, [this] { return rendered_; })) {
    lock.unlock();
    bool ended = false;
    try {
      ended = platform::cups::LookAtJob(job_).stage == platform::cups::JobStage::Ended;
    } catch (const platform::cups::CupsError& e) {
      ended = e.Code() == win::ERROR_NOT_FOUND;
    } catch (const std::exception&) {
    }
    if (ended) cancel_.Cancel();
    lock.lock();
  }
}

// Under the lock, with the rendering under way.
void QueueShare::LetGoOfTheQueue() {
  // The backend's end no longer ends this program, and nothing here holds
  // the scheduler's status pipe once the word is said.
  cancel_.BackendLeaves();
  // The scheduler keeps no message of a job whose backend ended: its log
  // keeps a warning, and the user's log says it too.
  const std::string word =
      "the document is still rendering: other jobs print meanwhile, and this job ends once it has been handed over";
  relay_.LastWord("WARNING: " + word + "\n");
  log_(word);
  const char letGo = cups_road::kLetQueueGo;
  while (::write(channel_, &letGo, 1) < 0 && errno == EINTR) {
  }
  ::close(channel_);
  channel_ = -1;
  letGo_ = true;
}

std::string QueueShare::EndApart(int code) {
  relay_.Finish();
  const std::string reason = relay_.LastError();
  std::string done;
  try {
    if (code == cups_road::kBackendCancel) {
      try {
        platform::cups::CancelJob(job_, user_);
      } catch (const platform::cups::CupsError&) {
        // cancelled there already, which cancelled it here
      }
      return "cancelled";
    }
    if (code == cups_road::kBackendOk) {
      ps::KeepRunEnd(incoming_, {true, {}});
      done = "printed";
    } else if (code == cups_road::kBackendFailed) {
      ps::KeepRunEnd(incoming_, {false, reason.empty() ? "the job failed" : reason});
      done = "failed: " + reason;
    } else {
      done = "to be learnt again";
    }
    // The next run of the job may begin once the job is let go.
    ::close(lock_);
    lock_ = -1;
    platform::cups::ReleaseJob(job_, user_);
    return done + "; the job goes on in the queue to end so";
  } catch (const std::exception& e) {
    return (done.empty() ? "" : done + "; ") + "the job cannot be let go on in the queue: " + e.what() +
           " (release it to end it)";
  }
}
