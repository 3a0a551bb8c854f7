// A cancel from CUPS arrives as SIGTERM (SIGINT and SIGHUP count the same),
// passed on by the keeper of the job's run (job_keeper.h), which also sends
// it when the job ended in the scheduler while it rendered apart: the
// document handed over to the target printer is cancelled there unless it
// printed already, and the job this program prints is cancelled in the
// spooler, which ends its processor, whether the signal comes before the job
// exists or while it runs. A scheduler that stops the job to run it again
// (it stops, or its queue was changed) signals it the same way: the job
// waits in the scheduler again (or the scheduler cannot be asked, as it
// goes), and the rendering stops without cancelling anything, for the job's
// next run to go on by what this one handed over. A backend killed alone
// (its keeper says so) would leave the job completed in the scheduler: the
// keeper is asked to cancel it there first, unless its document went to the
// target.
#pragma once
#include <mutex>
#include <string>

#include "keeper_channel.h"
#include "platform/types.h"

class CancelOnSignal {
 public:
  // Blocks the signals in this thread (and the threads it starts) and waits
  // for them on a thread of its own; make it before any other thread.
  explicit CancelOnSignal(KeeperChannel& channel);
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
  // Whether the scheduler stopped the job to run it again.
  bool Stopped();
  // What the scheduler did to the job that a signal cancelled here (ended,
  // held, no longer has it); empty for another cancel.
  std::string Why();
  // A cancel of the job, as a signal brings it.
  void Cancel();
  // Takes a signal as if it had come now (a run told to end at its start).
  void Signal();

 private:
  void Signalled();
  void CancelHandOver();

  KeeperChannel& channel_;
  std::mutex mutex_;
  std::string incomingJob_;
  int schedulerJob_ = 0;
  win::DWORD job_ = 0;
  bool cancelled_ = false;
  bool stopped_ = false;
  bool printed_ = false;
  std::string why_;
};
