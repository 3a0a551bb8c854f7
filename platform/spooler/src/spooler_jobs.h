// The jobs in the spool folders (spooler_folders.h): one record file and one
// data file each, visible to every process that may see the folder. Changes
// of records happen under the lock of their spool folder (flock), so that
// ids stay unique and a cancel never crosses a status change half-way.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "spooler_job_record.h"

namespace platform::spooler {

std::string JobRecordPath(win::DWORD id);
std::string JobDataPath(win::DWORD id);

class SpoolLock {
 public:
  // The lock of the folder that holds the job, or (0) of this process's own.
  // Others hold it for a moment; a user may hold their own for good, so a
  // lock still held after kLongestWait fails (ERROR_BUSY), and one that is
  // not to be waited for (`wait` false) is only tried: see Held().
  explicit SpoolLock(win::DWORD job = 0, bool wait = true);
  ~SpoolLock();
  SpoolLock(const SpoolLock&) = delete;
  SpoolLock& operator=(const SpoolLock&) = delete;

  bool Held() const { return fd_ >= 0; }

  static constexpr unsigned kLongestWaitSeconds = 10;

 private:
  int fd_;
};

// All of these expect the caller to hold the SpoolLock when they change
// records; reading one record needs no lock (records are replaced whole).
// A new job's id, in this process's own spool folder.
win::DWORD AllocateJobId();
void WriteJob(const JobRecord& job);
// The record, with what this process knows of a job it prints laid over it.
std::optional<JobRecord> ReadJob(win::DWORD id);
// ReadJob for a job whose process may have died (takes the lock when it
// did and the lock is free; else it stays as it reads, until a later look):
// a job it was still spooling, or whose cancel had begun, goes; a job whose
// data was complete stays in the queue as a failed job to restart.
std::optional<JobRecord> ReadSettledJob(win::DWORD id);
void DeleteJob(win::DWORD id);
// The printer's jobs by id (all printers when empty), each read with
// ReadSettledJob.
std::vector<JobRecord> ListJobs(const std::string& printer);

bool OwnerAlive(win::DWORD pid);
win::DWORD ThisProcess();

// Cancels a job: a job that a living process spools or prints is marked
// JOB_STATUS_DELETING and its data removed at once (that process removes
// the record); any other job goes at once. ERROR_INVALID_PARAMETER when
// there is no such job.
void CancelJob(win::DWORD id);
// A job that is gone or marked for deletion.
bool IsCancelled(win::DWORD id);
// A job that is gone or whose data a cancel from another process took away.
bool IsWithdrawn(win::DWORD id);

}  // namespace platform::spooler
