// The CUPS jobs whose user the scheduler authenticated, remembered by the
// queue's backend (root, under a root scheduler). The scheduler vouches for
// a job's user only on the job's first run; a job run again after it ended
// (`lp -i ID -H restart`) comes without its word, and is known by this
// record instead. The records live in a folder of root alone, made in the
// scheduler's cache folder (which the print service's group may write): one
// small file per job id, replaced when the scheduler reuses an id, the
// oldest removed beyond kMostAuthenticatedJobs.
#pragma once
#include <cstddef>
#include <string>

#include "authenticated_job.h"

namespace cups_road {

// The folder's name in the scheduler's cache folder.
constexpr const char* kAuthenticatedJobsFolder = "tovik-sparlo-authenticated-jobs";
// How many jobs are remembered: twice the jobs the scheduler keeps by default.
constexpr std::size_t kMostAuthenticatedJobs = 1000;

class AuthenticatedJobs {
 public:
  // Opens the folder in `cacheFolder`, making it when there is none. Throws
  // std::runtime_error with the reason when it cannot, or when the folder
  // may have been written by anyone but root (owned by another, open to
  // group or others, not a folder itself).
  explicit AuthenticatedJobs(const std::string& cacheFolder);
  ~AuthenticatedJobs();
  AuthenticatedJobs(const AuthenticatedJobs&) = delete;
  AuthenticatedJobs& operator=(const AuthenticatedJobs&) = delete;

  // Records a job of an authenticated user, in place of whatever its id had;
  // throws std::runtime_error when it cannot.
  void Remember(const AuthenticatedJob& job);
  // Whether exactly this job (id, uuid, creation time, user and uid) was
  // remembered; a record that is not root's alone, or not a record, is not.
  bool Remembered(const AuthenticatedJob& job) const;

 private:
  void Prune();

  std::string path_;
  int folder_ = -1;
};

}  // namespace cups_road
