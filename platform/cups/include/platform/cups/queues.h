// Adding and removing queues of the print service over IPP (the scheduler's
// CUPS-Add-Modify-Printer and CUPS-Delete-Printer), as an administrator of it.
#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform::cups {

struct QueueSpec {
  std::string name;       // letters, digits, "_" and "-" (no blanks, no "/" or "#")
  std::string info;       // the description print dialogs show
  std::string location;
  std::string deviceUri;  // "scheme:..." of a backend the scheduler has
  std::string ppd;        // the printer description's text; empty: a raw queue
  std::string errorPolicy = "abort-job";
  std::string operationPolicy;  // one of the scheduler's policies; empty: its default
  bool shared = false;          // offered to other computers
  // Options every job of the queue gets unless it names them itself (the
  // queue's NAME-default attributes).
  std::vector<std::pair<std::string, std::string>> jobDefaults;
  bool enabled = true;    // accepting jobs and not stopped
};

// Who may use a queue, as its administrator set it.
struct QueueAccess {
  bool shared = false;
  std::string operationPolicy;
};
// The access of the queue `name`; nullopt when there is no such queue.
// Throws CupsError (ERROR_NOT_READY when the scheduler cannot be reached).
std::optional<QueueAccess> QueueAccessOf(const std::string& name);

// Adds the queue, or changes the one of that name. Throws CupsError.
void AddQueue(const QueueSpec& queue);
// Whether the queue of that name is there just as `queue` describes it
// (a change of it would stop its job to run it again). Throws CupsError.
bool QueueIsAsSpecified(const QueueSpec& queue);
// Removes the queue; a queue that is not there is no error. Throws CupsError.
void DeleteQueue(const std::string& name);
// Makes the queue the scheduler's default destination. Throws CupsError.
void SetDefaultQueue(const std::string& name);
// A queue name the scheduler takes (see QueueSpec::name).
bool ValidQueueName(const std::string& name);

}  // namespace platform::cups
