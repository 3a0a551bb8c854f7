// Printing a PDF document on a destination of the print service and following
// the job there until it ends.
#pragma once
#include <string>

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
};

enum class JobEnd { Completed, Cancelled, Aborted };

struct JobOutcome {
  int id = 0;
  JobEnd end = JobEnd::Completed;
  std::string message;     // the scheduler's last word on the job
};

// Submits the PDF document that `fd` holds (read from its start, the file
// position untouched) as one job, unscaled on the paper asked for; its id.
// A job submitted `held` waits whole in the queue until ReleaseJob. Throws
// CupsError when the scheduler cannot be reached or refuses the job (a job
// it created is withdrawn and purged).
int SubmitPdf(const JobSettings& settings, int fd, bool held = false);

// Lets a held job print. Throws CupsError.
void ReleaseJob(int id);

// Where a job stands at one look: held, waiting or printing, or ended.
enum class JobStage { Held, Waiting, Ended };
struct JobStatus {
  JobStage stage = JobStage::Waiting;
  JobOutcome outcome;  // how it ended, once it has
};
// Throws CupsError: ERROR_NOT_READY when the scheduler cannot be reached,
// ERROR_NOT_FOUND when it does not know the job (any more).
JobStatus LookAtJob(int id);

// Follows a job until it is completed, cancelled or aborted (a job whose
// filters failed stays "stopped" and counts as aborted); an aborted job is
// purged, so that nothing of it is printed again. Throws CupsError when the
// scheduler stays out of reach or no longer knows the job.
JobOutcome FollowJob(int id);

// Cancels a job. Throws CupsError.
void CancelJob(int id);

}  // namespace platform::cups
