// The jobs this process prints, as it knows them beside their records.
// What a port monitor marks on such a job (the error status and its reason)
// is kept here first, so that the verdict reaches the end of the job even
// when the record cannot be written (a full disk); and a job that runs past
// the machine's job-time limit is seen as being deleted, so that its monitor
// stops it.
#pragma once
#include <string>

#include "spooler_job_record.h"

namespace platform::spooler {

// Registers a job for as long as this process prints it.
class RunningJob {
 public:
  // `timeLimit` in seconds; 0: none.
  RunningJob(win::DWORD id, win::DWORD timeLimit);
  // Forgets the job, unless Keep() was called.
  ~RunningJob();
  RunningJob(const RunningJob&) = delete;
  RunningJob& operator=(const RunningJob&) = delete;

  // The job's record could not be written: this process goes on reporting
  // what it knows of the job until it ends.
  void Keep() { keep_ = true; }
  // Whether the job has run past its time limit.
  bool TimedOut() const;

 private:
  win::DWORD id_;
  bool keep_ = false;
};

// Notes the status bits and the reason a monitor sets on a job this process
// prints; nothing for any other job.
void NoteRunningJobStatus(win::DWORD id, win::DWORD status, win::DWORD bits, const std::string& statusText);
// A record as read, with what this process knows of the job laid over it.
void OverlayRunningJob(JobRecord& job);

// The job-time limit in seconds: HKLM\SOFTWARE\Tovik\Platform "MaxJobTime"
// (REG_DWORD, 0 for none), 3 hours when it is not set.
win::DWORD MaxJobTime();
// "3 hours", "90 seconds", ...
std::string DurationText(win::DWORD seconds);

}  // namespace platform::spooler
