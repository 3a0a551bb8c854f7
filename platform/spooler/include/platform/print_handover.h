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
// print service goes there as a job made held and recorded before its
// document is sent, is recorded again once the document is whole, and is
// released only then (unless a cancel came). The incoming job ends there:
// the target's job is followed to its end by the user's follower, which
// books it.
#pragma once
#include <optional>
#include <string>
#include <vector>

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
  Held,        // at the target, not yet released by us
  Printing,    // released by us: waiting, held by its user or printing at the target
  Completed,   // printed
  NotPrinted,  // cancelled or aborted at the target, or never whole there: nothing of it counts
  Unknown,     // the print service cannot say now, or no longer knows the job
};

struct HandOverStatus {
  HandOver state = HandOver::None;
  int job = 0;          // the target's job
  std::string printer;  // the target printer
  std::string reason;   // NotPrinted, Unknown: why
  bool released = false;  // we let the job go (whatever it did since)
  bool whole = false;     // Held: its document is whole, ready to be released
  bool heldThere = false;  // Printing: the job is held at the target (by its user)
  bool forgotten = false;  // Unknown: the print service no longer knows the job, for good
  bool outOfReach = false;  // Unknown: the print service could not be asked (out_of_reach.h)
};

// How the incoming job's hand-over stands (asks the print service once
// while its job has not ended).
HandOverStatus LookAtHandOver(const std::string& key);

// Lets go a document held for the hand-over once it is whole there (a
// document not whole there is withdrawn), unless a cancel came; a print
// service out of reach is waited for (out_of_reach.h). A job we let go
// once is never released again: a hold on it is its user's.
HandOverStatus ReleaseHandOver(const std::string& key);

// A cancel of the incoming job: a document not yet released is never
// released, and the target's job is cancelled unless it completed; a
// print service out of reach is waited for. The status afterwards
// (Completed: it had printed, the cancel came too late).
HandOverStatus CancelHandOver(const std::string& key);

// The incoming jobs of the current user whose document we let go and whose
// end is not known by its record (those whose job the print service no
// longer knew among them).
std::vector<std::string> ReleasedHandOvers();

// The lock of the current user's follower of hand-overs (one at a time):
// a descriptor to close when done, or -1 when another holds it.
int LockHandOverFollower();

// A run of an incoming job that let its queue go on with other jobs while
// its document renders stays the job's one run until it ends.
//
// The lock of a run of the incoming job: a descriptor to keep while the run
// works on it, -1 when another run of it holds it.
int LockIncomingJobRun(const std::string& key);

// Another attempt at the incoming job begins (the print service runs it
// again): a cancel of an earlier attempt no longer counts.
void BeginHandOverAttempt(const std::string& key);

}  // namespace platform::print_service
