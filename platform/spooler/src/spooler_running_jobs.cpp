#include "spooler_running_jobs.h"

#include "platform/platform_settings.h"

#include <chrono>
#include <map>
#include <mutex>
#include <optional>

#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/winspool.h"

namespace platform::spooler {

using namespace win;

namespace {

using Clock = std::chrono::steady_clock;

constexpr DWORD kDefaultMaxJobTime = 3 * 60 * 60;
// About three times what the processor holds for the largest paper (A3) in
// colour at 600 dpi, Ghostscript far less; a document that only takes memory
// reaches it within a minute, a few on a busy machine.
constexpr DWORD kDefaultMaxJobMemory = 768;

struct Known {
  std::optional<Clock::time_point> deadline;
  std::optional<Clock::time_point> memoryReached;  // when a process passed the memory limit
  DWORD bits = 0;  // the status bits a monitor set, and their values
  DWORD status = 0;
  std::optional<std::string> statusText;
};

std::mutex mutex;
std::map<DWORD, Known> jobs;

bool PastDeadline(const Known& known) { return known.deadline && Clock::now() >= *known.deadline; }

// "3 hours", "90 seconds", ...
std::string DurationText(DWORD seconds) {
  auto count = [](DWORD n, const char* unit) { return std::to_string(n) + " " + unit + (n == 1 ? "" : "s"); };
  if (seconds != 0 && seconds % 3600 == 0) return count(seconds / 3600, "hour");
  if (seconds != 0 && seconds % 60 == 0) return count(seconds / 60, "minute");
  return count(seconds, "second");
}

}  // namespace

RunningJob::RunningJob(DWORD id, DWORD timeLimit, DWORD memoryLimit)
    : id_(id), timeLimit_(timeLimit), memoryLimit_(memoryLimit) {
  // The port starts its processes only once the job is registered.
  if (memoryLimit != 0)
    memory_ = std::make_unique<platform::ProcessMemoryLimit>(std::uint64_t{memoryLimit} << 20, [id] {
      std::lock_guard lock(mutex);
      auto found = jobs.find(id);
      if (found != jobs.end()) found->second.memoryReached = Clock::now();
    });
  Known known;
  if (timeLimit != 0) known.deadline = Clock::now() + std::chrono::seconds(timeLimit);
  std::lock_guard lock(mutex);
  jobs[id] = known;
}

RunningJob::~RunningJob() {
  memory_.reset();
  if (keep_) return;
  std::lock_guard lock(mutex);
  jobs.erase(id_);
}

std::optional<LimitReached> RunningJob::Limit() const {
  std::lock_guard lock(mutex);
  auto found = jobs.find(id_);
  if (found == jobs.end()) return std::nullopt;
  const Known& known = found->second;
  if (known.memoryReached && !(known.deadline && *known.deadline <= *known.memoryReached))
    return LimitReached{ERROR_NOT_ENOUGH_MEMORY, "The job needed more memory than the job-memory limit of " +
                                                     std::to_string(memoryLimit_) + " MB and was stopped."};
  if (PastDeadline(known))
    return LimitReached{ERROR_TIMEOUT, "The job ran longer than the job-time limit of " + DurationText(timeLimit_) +
                                           " and was stopped."};
  return std::nullopt;
}

void NoteRunningJobStatus(DWORD id, DWORD status, DWORD bits, const std::string& statusText) {
  std::lock_guard lock(mutex);
  auto found = jobs.find(id);
  if (found == jobs.end()) return;
  Known& known = found->second;
  known.bits |= bits;
  known.status = (known.status & ~bits) | (status & bits);
  known.statusText = statusText;
}

void OverlayRunningJob(JobRecord& job) {
  std::lock_guard lock(mutex);
  auto found = jobs.find(job.id);
  if (found == jobs.end()) return;
  const Known& known = found->second;
  job.status = (job.status & ~known.bits) | known.status;
  if (known.statusText) job.statusText = *known.statusText;
  if (PastDeadline(known) || known.memoryReached) job.status |= JOB_STATUS_DELETING;
}

DWORD MaxJobTime() { return platform::PlatformNumber("MaxJobTime").value_or(kDefaultMaxJobTime); }

DWORD MaxJobMemory() { return platform::PlatformNumber("MaxJobMemory").value_or(kDefaultMaxJobMemory); }

}  // namespace platform::spooler
