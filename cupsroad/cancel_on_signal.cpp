#include "cancel_on_signal.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>

#include <exception>
#include <string>
#include <thread>

#include "cups_road.h"
#include "keeper_words.h"
#include "platform/cups/cups_error.h"
#include "platform/cups/jobs.h"
#include "platform/errors.h"
#include "platform/print_handover.h"
#include "platform/spooler.h"

namespace {

namespace ps = platform::print_service;

sigset_t CancelSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&signals, s);
  return signals;
}

void CancelJob(win::DWORD job) {
  win::HANDLE printer = nullptr;
  std::string name = cups_road::kVirtualPrinter;
  if (!win::OpenPrinterA(name.data(), &printer, nullptr)) return;
  win::SetJobA(printer, job, 0, nullptr, win::JOB_CONTROL_CANCEL);
  win::ClosePrinter(printer);
}

// Whether a signal means that the scheduler stops the job to run it again,
// not that it cancelled it: the job waits there again, or prints already in
// its next run (the scheduler signals no run of a job it goes on printing,
// unless its backend was killed alone: `alone`), or the scheduler cannot be
// asked (it goes). A job it ended, held or no longer has (purged, its queue
// removed) is cancelled; `why` says what the scheduler did.
bool SchedulerStopping(int schedulerJob, bool alone, std::string& why) {
  if (schedulerJob <= 0) return false;
  const std::string job = "job " + std::to_string(schedulerJob);
  try {
    const platform::cups::JobStatus now = platform::cups::LookAtJob(schedulerJob);
    if (now.stage == platform::cups::JobStage::Waiting) return !now.printing || !alone;
    if (now.stage == platform::cups::JobStage::Held) why = "the print service holds " + job + "; released, it prints anew";
    if (now.stage == platform::cups::JobStage::Ended)
      why = "the print service ended " + job + (now.outcome.message.empty() ? "" : " (" + now.outcome.message + ")");
    return false;
  } catch (const platform::cups::CupsError& e) {
    if (e.Code() != win::ERROR_NOT_FOUND) return true;
    why = "the print service no longer has " + job + " (its queue was removed, or the job purged)";
    return false;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

CancelOnSignal::CancelOnSignal(KeeperChannel& channel) : channel_(channel) {
  const sigset_t signals = CancelSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  // It lives as long as the process: the program ends without waiting for it.
  std::thread([this, signals] {
    for (;;) {
      siginfo_t info{};
      if (sigwaitinfo(&signals, &info) < 0) continue;
      Signalled();
    }
  }).detach();
}

void CancelOnSignal::Watch(const std::string& incomingJob, int schedulerJob) {
  std::lock_guard lock(mutex_);
  incomingJob_ = incomingJob;
  schedulerJob_ = schedulerJob;
  if (cancelled_) CancelHandOver();
}

void CancelOnSignal::Started(win::DWORD job) {
  std::lock_guard lock(mutex_);
  job_ = job;
  if ((cancelled_ || stopped_) && !printed_) CancelJob(job_);
}

bool CancelOnSignal::Requested() {
  std::lock_guard lock(mutex_);
  return cancelled_ && !printed_;
}

bool CancelOnSignal::Stopped() {
  std::lock_guard lock(mutex_);
  return stopped_ && !cancelled_;
}

std::string CancelOnSignal::Why() {
  std::lock_guard lock(mutex_);
  return why_;
}

void CancelOnSignal::Signal() { Signalled(); }

// The scheduler is asked outside the lock: the job goes on meanwhile.
void CancelOnSignal::Signalled() {
  std::string incomingJob;
  int schedulerJob = 0;
  {
    std::lock_guard lock(mutex_);
    if (cancelled_ || stopped_) return;
    incomingJob = incomingJob_;
    schedulerJob = schedulerJob_;
  }
  std::string why;
  if (SchedulerStopping(schedulerJob, channel_.BackendGone(), why)) {
    // The rendering stops; what was handed over stays for the next run.
    std::lock_guard lock(mutex_);
    stopped_ = true;
    if (job_ != 0) CancelJob(job_);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    why_ = why;
  }
  Cancel();
  // The backend was killed alone: the scheduler would count the job
  // completed once this run ends. Its keeper cancels it there first, with
  // why, unless its document went to the target already.
  if (!channel_.BackendGone() || schedulerJob <= 0) return;
  if (!incomingJob.empty() && ps::LookAtHandOver(incomingJob).released) return;
  channel_.SayLine(cups_road::word::kCancelInQueue,
                   "the job's backend was ended before the document was handed over: nothing printed");
}

void CancelOnSignal::Cancel() {
  std::lock_guard lock(mutex_);
  if (cancelled_) return;
  cancelled_ = true;
  CancelHandOver();
  if (job_ != 0 && !printed_) CancelJob(job_);
}

void CancelOnSignal::CancelHandOver() {
  // A document that printed at the target stays printed: the job goes on to
  // its end (and its booking).
  if (!incomingJob_.empty()) printed_ = ps::CancelHandOver(incomingJob_).state == ps::HandOver::Completed;
}
