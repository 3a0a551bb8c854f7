// A job of the print service that the virtual printer prints (an incoming
// job) hands its document to a target printer of the print service as a job
// of its own there. The two are one job for the user: the hand-over is
// recorded per incoming job, in the folder of the user it runs for, before
// the target's job may print, so that whatever is cancelled, killed or run
// again, the incoming job never puts a second job on the target and a
// cancel of it cancels the target's.
//
// The job program names the incoming job for the processes it starts; a
// document that a printer DC of such a process ends on a printer of the
// print service goes there held, is recorded, and is released only once
// the record is on the disk (unless a cancel came), then followed to its end.
#pragma once
#include <string>

namespace platform::print_service {

// "<job id>-<job uuid>", the key of an incoming job, from its id and its
// "job-uuid" ("urn:uuid:…"); "" when they make none.
std::string IncomingJobKey(int id, const std::string& uuid);

// Names the incoming job this process and the processes it starts print
// for ("" for none); false when the key is not one.
bool SetIncomingJob(const std::string& key);
// The incoming job this process prints for; "" when none.
std::string IncomingJob();

enum class HandOver {
  None,        // nothing was handed over
  Held,        // handed over, not yet released
  Printing,    // released: waiting or printing at the target
  Completed,   // printed
  NotPrinted,  // cancelled or aborted at the target: nothing of it counts
  Unknown,     // the print service cannot say now
};

struct HandOverStatus {
  HandOver state = HandOver::None;
  int job = 0;          // the target's job
  std::string printer;  // the target printer
  std::string reason;   // NotPrinted, Unknown: why
};

// How the incoming job's hand-over stands (asks the print service while
// its job has not ended).
HandOverStatus LookAtHandOver(const std::string& key);

// Follows the handed-over job to its end (releasing it when it is held);
// the status at that end, or as it stands when nothing is handed over.
HandOverStatus FollowHandOver(const std::string& key);

// A cancel of the incoming job: a document not yet released is never
// released, and the target's job is cancelled unless it completed. The
// status afterwards (Completed: it had printed, the cancel came too late).
HandOverStatus CancelHandOver(const std::string& key);

// Another attempt at the incoming job begins (the print service runs it
// again): a cancel of an earlier attempt no longer counts.
void BeginHandOverAttempt(const std::string& key);

}  // namespace platform::print_service
