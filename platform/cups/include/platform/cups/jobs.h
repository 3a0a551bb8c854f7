// Printing a PDF document on a destination of the print service and following
// the job there until it ends.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace platform::cups {

struct JobSettings {
  std::string printer;     // the destination's name
  std::string title;       // the job's name
  std::string user;        // whose job it is
  int paperWidth = 0;      // tenths of a millimetre, portrait; 0: the destination's default paper
  int paperLength = 0;
  bool landscape = false;
  int copies = 1;
  int dpi = 0;             // the resolution the pages were made for; 0: the destination's default
  std::string uuid;        // the job-uuid it is made with ("urn:uuid:…"); empty: the print service's own
};

enum class JobEnd { Completed, Cancelled, Aborted };

struct JobOutcome {
  int id = 0;
  JobEnd end = JobEnd::Completed;
  std::string message;     // the scheduler's last word on the job
};

// Which job of the scheduler a job is for sure: ids come again after the
// scheduler lost its job files, a job's uuid does not.
struct JobIdentity {
  int id = 0;
  std::string uuid;       // "urn:uuid:…"
  long long created = 0;  // the scheduler's time-at-creation
};

// Called once the job exists, before its document is sent: false withdraws
// (purges) it.
using JobCreated = std::function<bool(const JobIdentity&)>;

// Submits the PDF document that `fd` holds (read from its start, the file
// position untouched) as one job, unscaled on the paper asked for; its id.
// A job submitted `held` waits whole in the queue until ReleaseJob. One
// attempt: throws CupsError (out_of_reach.h) when the scheduler does not
// answer or refuses a step; a job it made is withdrawn and purged then,
// unless it could not be asked (the job then has the settings' uuid, by
// which a retry learns of it).
int SubmitPdf(const JobSettings& settings, int fd, bool held = false, const JobCreated& created = {});

// Lets a held job print, asked by `user` (empty: the thread's requesting
// user). Throws CupsError.
void ReleaseJob(int id, const std::string& user = {});

// Where a job stands at one look: held, waiting or printing, or ended.
enum class JobStage { Held, Waiting, Ended };
struct JobStatus {
  JobStage stage = JobStage::Waiting;
  bool printing = false;  // Waiting: its printer is at it (not only in line)
  JobOutcome outcome;  // how it ended, once it has
  std::string message; // the scheduler's word on it now
  std::string uuid;    // the job-uuid of the job that has the id now
};
// Throws CupsError: ERROR_NOT_READY when the scheduler cannot be reached,
// ERROR_NOT_FOUND when it does not know the job (any more).
JobStatus LookAtJob(int id);

// Follows a job until it is completed, cancelled or aborted (a job whose
// filters failed stays "stopped" and counts as aborted); an aborted job is
// purged, so that nothing of it is printed again. A scheduler out of reach
// is waited for (out_of_reach.h). Throws CupsError when it stays out of
// reach or no longer knows the job.
JobOutcome FollowJob(int id);

// Cancels a job, asked by `user` (empty: the thread's requesting user).
// Throws CupsError.
void CancelJob(int id, const std::string& user = {});

// The jobs of the requesting user at a printer that have not ended. Throws
// CupsError.
std::vector<JobIdentity> OpenJobsAt(const std::string& printer);

// A printer as a look at it finds it: whether it prints, holds its jobs
// (stopped) or refuses new ones, with what it says.
struct PrinterStatus {
  bool stopped = false;
  bool accepting = true;
  std::string message;  // printer-state-message
};
// Throws CupsError.
PrinterStatus LookAtPrinter(const std::string& name);

}  // namespace platform::cups
