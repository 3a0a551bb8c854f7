#include "queue_share.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <utility>
#include <vector>

#include "cups_road.h"
#include "platform/cups/cups_error.h"
#include "platform/cups/jobs.h"
#include "platform/errors.h"
#include "platform/print_handover.h"
#include "platform/spooler.h"

namespace ps = platform::print_service;

namespace {

// How often the channel and the port are looked at: soon at first (a job
// that waits for its port gives way at once), then every second.
constexpr auto kFirstLook = std::chrono::milliseconds(100);
constexpr auto kLookEvery = std::chrono::seconds(1);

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

QueueShare::QueueShare(StatusRelay& relay, CancelOnSignal& cancel, KeeperChannel& channel,
                       std::function<void(const std::string&)> log)
    : relay_(relay), cancel_(cancel), channel_(channel), log_(std::move(log)) {}

QueueShare::~QueueShare() {
  Rendered();
  if (lock_ >= 0) ::close(lock_);
}

bool QueueShare::Begin(int schedulerJob, const std::string& incoming, const std::string&) {
  lock_ = ps::LockIncomingJobRun(incoming);
  if (lock_ < 0) return false;
  job_ = schedulerJob;
  incoming_ = incoming;
  if (channel_.Present())
    watcher_ = std::thread([this] {
      try {
        Watch();
      } catch (const std::exception& e) {
        std::fprintf(stderr, "the run's share of the queue is not watched: %s\n", e.what());
      }
    });
  return true;
}

void QueueShare::Spooled(win::DWORD spoolerJob) {
  std::lock_guard lock(mutex_);
  spoolerJob_ = spoolerJob;
}

void QueueShare::Rendered() {
  {
    std::lock_guard lock(mutex_);
    rendered_ = true;
  }
  changed_.notify_all();
  channel_.Wake();
  if (watcher_.joinable() && watcher_.get_id() != std::this_thread::get_id()) watcher_.join();
}

bool QueueShare::LetGo() {
  std::lock_guard lock(mutex_);
  if (!letGo_ && channel_.QueueLetGo()) LetGoOfTheQueue();
  return letGo_;
}

void QueueShare::Watch() {
  std::unique_lock lock(mutex_);
  auto look = std::chrono::duration_cast<std::chrono::milliseconds>(kFirstLook);
  bool saidWaits = false;
  while (!rendered_) {
    lock.unlock();
    channel_.Hear(look);
    lock.lock();
    if (rendered_) return;
    if (channel_.QueueLetGo()) {
      LetGoOfTheQueue();
      return FollowTheJob(lock);
    }
    look = std::min<std::chrono::milliseconds>(look * 2, kLookEvery);
    const win::DWORD spoolerJob = spoolerJob_;
    if (spoolerJob == 0) continue;
    lock.unlock();
    const bool waits = WaitsForItsPort(spoolerJob);
    if (waits != saidWaits) channel_.Say(waits ? cups_road::word::kWaitsForPort : cups_road::word::kRenders);
    saidWaits = waits;
    lock.lock();
  }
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

// Under the lock: the backend said, through the keeper, that the queue is
// let go. The scheduler heard why from the backend; the user's log hears it
// here, and nothing of this run's word reaches the scheduler from now on.
void QueueShare::LetGoOfTheQueue() {
  letGo_ = true;
  relay_.LastWord("");
  log_(cups_road::kRenderingApartWord);
}

std::string QueueShare::EndApart(int code) {
  relay_.Finish();
  std::string forgotten;
  {
    std::lock_guard lock(mutex_);
    forgotten = forgotten_;
  }
  // Its id may be another job's now: nothing is done to it.
  if (!forgotten.empty()) return "cancelled, since " + forgotten + " (it lost its jobs); print the document again";
  switch (code) {
    case cups_road::kBackendCancel: return "cancelled";
    case cups_road::kBackendOk: return "printed; the job goes on in the queue to end so";
    case cups_road::kBackendFailed: {
      const std::string reason = relay_.LastError();
      return "failed: " + (reason.empty() ? std::string("the job failed") : reason) +
             "; the job goes on in the queue to end so";
    }
    default: return "to be learnt again; the job goes on in the queue";
  }
}
