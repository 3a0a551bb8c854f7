// The jobs this process prints, as it knows them beside their records.
// What a port monitor marks on such a job (the error status and its reason)
// is kept here first, so that the verdict reaches the end of the job even
// when the record cannot be written (a full disk); and a job that runs past
// the machine's job-time limit, or one of whose processes needs more memory
// than its job-memory limit, is seen as being deleted, so that its monitor
// stops it.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/process_memory_limit.h"
#include "spooler_job_record.h"

namespace platform::spooler {

// A limit that stopped a job: the error and the reason it ends with.
struct LimitReached {
  win::DWORD error;
  std::string reason;
};

// Registers a job for as long as this process prints it. The processes that
// the thread which registers it starts meanwhile (the port's) are bounded by
// the memory limit.
class RunningJob {
 public:
  // `timeLimit` in seconds, `memoryLimit` in megabytes; 0: none.
  RunningJob(win::DWORD id, win::DWORD timeLimit, win::DWORD memoryLimit);
  // Forgets the job, unless Keep() was called.
  ~RunningJob();
  RunningJob(const RunningJob&) = delete;
  RunningJob& operator=(const RunningJob&) = delete;

  // The job's record could not be written: this process goes on reporting
  // what it knows of the job until it ends.
  void Keep() { keep_ = true; }
  // The limit the job ran into first, if any.
  std::optional<LimitReached> Limit() const;

 private:
  win::DWORD id_;
  win::DWORD timeLimit_;
  win::DWORD memoryLimit_;
  bool keep_ = false;
  std::unique_ptr<platform::ProcessMemoryLimit> memory_;
};

// Notes the status bits and the reason a monitor sets on a job this process
// prints; nothing for any other job.
void NoteRunningJobStatus(win::DWORD id, win::DWORD status, win::DWORD bits, const std::string& statusText);
// A record as read, with what this process knows of the job laid over it.
void OverlayRunningJob(JobRecord& job);

// The job-time limit in seconds: HKLM\SOFTWARE\Tovik\Platform "MaxJobTime"
// (REG_DWORD, 0 for none), 3 hours when it is not set.
win::DWORD MaxJobTime();
// The job-memory limit of each process of a job, in megabytes:
// HKLM\SOFTWARE\Tovik\Platform "MaxJobMemory" (REG_DWORD, 0 for none),
// 768 when it is not set.
win::DWORD MaxJobMemory();

}  // namespace platform::spooler
