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

struct Known {
  std::optional<Clock::time_point> deadline;
  DWORD bits = 0;  // the status bits a monitor set, and their values
  DWORD status = 0;
  std::optional<std::string> statusText;
};

std::mutex mutex;
std::map<DWORD, Known> jobs;

bool PastDeadline(const Known& known) { return known.deadline && Clock::now() >= *known.deadline; }

}  // namespace

RunningJob::RunningJob(DWORD id, DWORD timeLimit) : id_(id) {
  Known known;
  if (timeLimit != 0) known.deadline = Clock::now() + std::chrono::seconds(timeLimit);
  std::lock_guard lock(mutex);
  jobs[id] = known;
}

RunningJob::~RunningJob() {
  if (keep_) return;
  std::lock_guard lock(mutex);
  jobs.erase(id_);
}

bool RunningJob::TimedOut() const {
  std::lock_guard lock(mutex);
  auto found = jobs.find(id_);
  return found != jobs.end() && PastDeadline(found->second);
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
  if (PastDeadline(known)) job.status |= JOB_STATUS_DELETING;
}

DWORD MaxJobTime() { return platform::PlatformNumber("MaxJobTime").value_or(kDefaultMaxJobTime); }

std::string DurationText(DWORD seconds) {
  auto count = [](DWORD n, const char* unit) { return std::to_string(n) + " " + unit + (n == 1 ? "" : "s"); };
  if (seconds != 0 && seconds % 3600 == 0) return count(seconds / 3600, "hour");
  if (seconds != 0 && seconds % 60 == 0) return count(seconds / 60, "minute");
  return count(seconds, "second");
}

}  // namespace platform::spooler
