#include "queue_share.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include "cups_road.h"
#include "platform/cups/cups_error.h"
#include "platform/cups/jobs.h"
#include "platform/cups/out_of_reach.h"
#include "platform/errors.h"
#include "platform/platform_settings.h"
#include "platform/print_handover.h"
#include "platform/printable_text.h"
#include "platform/spooler.h"

namespace ps = platform::print_service;

namespace {

// How long a job's rendering may keep other jobs waiting:
// HKLM\SOFTWARE\Tovik\Platform "QueueHoldTime" (REG_DWORD, seconds).
constexpr win::DWORD kDefaultQueueHoldSeconds = 5;
// How often the queue, and then the job, are looked at: soon at first (a
// job that waits for its port gives way at once), then every second.
constexpr auto kFirstLook = std::chrono::milliseconds(100);
constexpr auto kLookEvery = std::chrono::seconds(1);
// What the job says while it renders apart, the scheduler's last word on it.
constexpr const char* kRenderingApart = "the document is still rendering";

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

// Whether the virtual printer's job waits for its port: spooled whole, not
// yet printing (an earlier job of the port's has it).
bool WaitsForItsPort(win::DWORD job) {
  win::HANDLE printer = nullptr;
  std::string name = cups_road::kVirtualPrinter;
  if (job == 0 || !win::OpenPrinterA(name.data(), &printer, nullptr)) return false;
  win::DWORD needed = 0;
  win::GetJobA(printer, job, 1, nullptr, 0, &needed);
  std::vector<win::BYTE> buffer(needed);
  const bool read = needed > 0 && win::GetJobA(printer, job, 1, buffer.data(), needed, &needed);
  win::ClosePrinter(printer);
  return read && (reinterpret_cast<const win::JOB_INFO_1A*>(buffer.data())->Status &
                  (win::JOB_STATUS_SPOOLING | win::JOB_STATUS_PRINTING)) == 0;
}

std::string NoLongerKnown(int id) { return "the print service no longer knows job " + std::to_string(id); }

// Why the scheduler's job `id` is not the job of key `incoming` (any
// more): it no longer knows it, or gave its id to another (it lost its
// jobs); empty when it is.
std::string NotTheJob(int id, const std::string& incoming, const platform::cups::JobStatus& now) {
  if (ps::IncomingJobKey(id, now.uuid) == incoming) return {};
  return NoLongerKnown(id) + ": another job has its id now";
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

void QueueShare::Spooled(win::DWORD spoolerJob) {
  std::lock_guard lock(mutex_);
  if (channel_ < 0 || job_ == 0 || watcher_.joinable() || rendered_) return;
  spoolerJob_ = spoolerJob;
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
  auto look = kFirstLook;
  while (!letGo_) {
    if (changed_.wait_for(lock, look, [this] { return rendered_; })) return;
    look = std::min<std::chrono::milliseconds>(look * 2, kLookEvery);
    const bool pastHold = std::chrono::steady_clock::now() >= start_ + hold;
    lock.unlock();
    std::optional<bool> letGo;
    try {
      letGo = MayLetGo(pastHold);
    } catch (const std::exception&) {
    }
    lock.lock();
    if (rendered_) return;
    if (!letGo) continue;
    // A run that could not let the job go on when done keeps the queue.
    if (!*letGo) return;
    LetGoOfTheQueue();
  }
  FollowTheJob(lock);
}

// Asked outside the lock: whether to let the queue go now (nullopt: not
// now), and whether this run may then let the job go on when done. A
// rendering gives way to any job after the hold time; a job that waits for
// its port, at once to a job that can go on now: another user's, or one of
// its user's that rendered apart and only ends.
std::optional<bool> QueueShare::MayLetGo(bool pastHold) {
  const bool waitsForPort = WaitsForItsPort(spoolerJob_);
  if (!waitsForPort && !pastHold) return std::nullopt;
  const std::vector<platform::cups::WaitingJob> waiting =
      platform::cups::JobsWaitingAt(cups_road::kQueueName, job_, user_);
  const std::vector<std::string> ending = waitsForPort ? ps::RunEndsLeft() : std::vector<std::string>{};
  const bool givesWay = std::any_of(waiting.begin(), waiting.end(), [&](const platform::cups::WaitingJob& job) {
    return !waitsForPort || !job.usersOwn ||
           std::find(ending.begin(), ending.end(), ps::IncomingJobKey(job.id, job.uuid)) != ending.end();
  });
  if (!givesWay) return std::nullopt;
  return platform::cups::MayChangeJob(job_, user_);
}

// Once the queue is let go, the job is followed there: ended there, or no
// longer known, it ends here.
void QueueShare::FollowTheJob(std::unique_lock<std::mutex>& lock) {
  while (!changed_.wait_for(lock, kLookEvery, [this] { return rendered_; })) {
    lock.unlock();
    bool ended = false;
    std::string forgotten;
    try {
      const platform::cups::JobStatus now = platform::cups::LookAtJob(job_);
      forgotten = NotTheJob(job_, incoming_, now);
      ended = now.stage == platform::cups::JobStage::Ended;
    } catch (const platform::cups::CupsError& e) {
      if (e.Code() == win::ERROR_NOT_FOUND) forgotten = NoLongerKnown(job_);
    } catch (const std::exception&) {
    }
    lock.lock();
    if (forgotten.empty() && !ended) continue;
    if (!forgotten.empty()) forgotten_ = forgotten;
    lock.unlock();
    cancel_.Cancel();
    lock.lock();
  }
}

// Under the lock, before the rendering is over.
void QueueShare::LetGoOfTheQueue() {
  // The backend's end no longer ends this program, and nothing here holds
  // the scheduler's status pipe once the word is said.
  cancel_.BackendLeaves();
  // The scheduler keeps no message of a job whose backend ended: its log
  // keeps a warning, and the user's log says it too.
  const std::string word = std::string(kRenderingApart) +
                           ": other jobs print meanwhile, and this job ends once it has been handed over";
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
  std::string forgotten;
  {
    std::lock_guard lock(mutex_);
    forgotten = forgotten_;
  }
  // Its id may be another job's now: nothing is done to it.
  if (!forgotten.empty()) return "cancelled, since " + forgotten + " (it lost its jobs); print the document again";
  std::string done;
  try {
    if (code == cups_road::kBackendCancel) {
      try {
        // Its word in the queue was that it renders still.
        platform::cups::WhileOutOfReach([&] {
          platform::cups::SayOfJob(job_, user_, "the job was cancelled while its document rendered apart from the queue");
          platform::cups::CancelJob(job_, user_);
        });
        return "cancelled";
      } catch (const platform::cups::CupsError& e) {
        // An answer that refuses: cancelled there already, which cancelled
        // it here.
        if (!platform::cups::OutOfReach(e)) return "cancelled";
      }
      // Still out of reach: its next run ends it cancelled.
      ps::KeepRunEnd(incoming_, {false, {}, true});
      done = "cancelled";
    } else if (code == cups_road::kBackendOk) {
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
    return done + "; " + LetTheJobGoOn();
  } catch (const std::exception& e) {
    return (done.empty() ? "" : done + "; ") + "the job cannot be let go on in the queue: " + e.what() +
           " (release it to end it)";
  }
}

// Lets the job go on in the queue, which runs it again to end it as the
// run left it, and its word there then is how it ended. A print service out
// of reach is waited for (out_of_reach.h); one that stays away leaves the
// job held, as it said, to the user's next job. What was done, for the
// user's log.
std::string QueueShare::LetTheJobGoOn() {
  try {
    return platform::cups::WhileOutOfReach([&]() -> std::string {
      const platform::cups::JobStatus now = platform::cups::LookAtJob(job_);
      if (const std::string forgotten = NotTheJob(job_, incoming_, now); !forgotten.empty()) return forgotten;
      if (now.stage == platform::cups::JobStage::Ended) return "the job had ended in the queue";
      // Let go already by its user: its next run ends it.
      if (now.stage == platform::cups::JobStage::Held) platform::cups::ReleaseJob(job_, user_);
      return "the job goes on in the queue to end so";
    });
  } catch (const platform::cups::CupsError& e) {
    if (e.Code() == win::ERROR_NOT_FOUND) return NoLongerKnown(job_);
    if (!platform::cups::OutOfReach(e)) throw;
    return std::string("the job cannot be let go on in the queue: ") + e.what() +
           "; the user's next job lets it go on, or release it to end it";
  }
}

void LetGoJobsLeftHeld(const std::string& user, const std::function<void(int, const std::string&)>& log) {
  for (const std::string& incoming : ps::RunEndsLeft()) {
    const int id = std::atoi(incoming.c_str());
    try {
      const platform::cups::JobStatus now = platform::cups::LookAtJob(id);
      if (!NotTheJob(id, incoming, now).empty() || now.stage != platform::cups::JobStage::Held ||
          now.message.rfind(kRenderingApart, 0) != 0)
        continue;
      platform::cups::ReleaseJob(id, user);
      log(id, "rendered apart from the queue and let go on in the queue only now, to end as it went");
    } catch (const std::exception&) {
      // out of reach still, or no longer known: the next job tries again
    }
  }
}
