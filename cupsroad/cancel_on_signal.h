// A cancel from CUPS arrives as SIGTERM (SIGINT and SIGHUP count the same):
// the document handed over to the target printer is cancelled there unless
// it printed already, and the job this program prints is cancelled in the
// spooler, which ends its processor, whether the signal comes before the
// job exists or while it runs. A scheduler that stops signals its jobs the
// same way and runs them again once it is back: a document handed over
// before then is the job's print, and this run goes on following it, so
// that it is booked as soon as it has printed. A backend killed (its
// death's signal is SIGTERM here) ends the job in the scheduler as
// cancelled, which would otherwise count it completed.
#pragma once
#include <mutex>
#include <string>

#include "platform/types.h"

class CancelOnSignal {
 public:
  // Blocks the signals in this thread (and the threads it starts) and waits
  // for them on a thread of its own; make it before any other thread.
  CancelOnSignal();
  CancelOnSignal(const CancelOnSignal&) = delete;
  CancelOnSignal& operator=(const CancelOnSignal&) = delete;

  // The incoming job whose hand-over a cancel cancels ("" for none) and
  // the scheduler's id of it.
  void Watch(const std::string& incomingJob, int schedulerJob);
  // The job now exists; a cancel that came earlier cancels it at once.
  void Started(win::DWORD job);
  // Whether a cancel came that still counts: not when the document had
  // printed at the target already.
  bool Requested();
  // A cancel of the job, as a signal brings it.
  void Cancel();
  // The backend ends without ending the job (it let the queue go): its
  // death's signal is no cancel from now on.
  void BackendLeaves();

 private:
  void Signalled();
  void CancelHandOver();

  const int parent_;  // the backend
  std::mutex mutex_;
  std::string incomingJob_;
  int schedulerJob_ = 0;
  win::DWORD job_ = 0;
  bool cancelled_ = false;
  bool backendLeaves_ = false;
  bool printed_ = false;
};
