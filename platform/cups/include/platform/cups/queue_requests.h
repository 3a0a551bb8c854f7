// What root's side of a queue (the backend of the queue Tovik_Sparlo and the
// keepers of its jobs' runs) asks the print service about the queue's jobs
// and does to them, as the process's own user (root: an administrator of the
// scheduler), whatever the queue's policy says about other users. A library
// of its own, on libcups alone, so that the backend, which links nothing else
// of ours, asks the same way. Each call throws CupsError: ERROR_NOT_READY
// when the print service cannot be reached or does not answer within its
// patience, another code when it refuses.
#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/cups/cups_error.h"

namespace platform::cups {

enum class QueueJobState { Waiting, Held, Printing, Ended };

struct QueueJob {
  int id = 0;
  QueueJobState state = QueueJobState::Waiting;
  std::string uuid;     // job-uuid
  std::string user;     // job-originating-user-name
  std::string message;  // the scheduler's word on it (job-printer-state-message)
};

// The jobs of the queue that have not ended.
std::vector<QueueJob> OpenJobsOfQueue(const char* queue, std::chrono::milliseconds patience);
// The job of that id; nullopt when the print service does not know it.
std::optional<QueueJob> LookAtQueueJob(int id, std::chrono::milliseconds patience);
// Lets a held job go on.
void ReleaseQueueJob(int id, std::chrono::milliseconds patience);
// Cancels a job, saying why where `lpstat` shows it.
void CancelQueueJob(int id, const std::string& message, std::chrono::milliseconds patience);

}  // namespace platform::cups
