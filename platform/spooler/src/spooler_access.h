// Who may do what in the spooler, as Windows' spooler grants it: the
// machine's administrators administer printers, drivers, monitors, ports and
// every user's jobs; any other user sees and controls only their own jobs.
#pragma once
#include "platform/machine_root.h"
#include "platform/system.h"
#include "spooler_error.h"
#include "spooler_job_record.h"
#include "spooler_store.h"

namespace platform::spooler {

inline void RequireMachineAdministrator() {
  if (!platform::IsMachineAdministrator()) Fail(win::ERROR_ACCESS_DENIED);
}

inline bool IsOwnJob(const JobRecord& job) { return EqualNoCase(job.user, CurrentUser()); }

// The job is the caller's, or the caller administers the machine.
inline bool MaySeeJob(const JobRecord& job) { return IsOwnJob(job) || platform::IsMachineAdministrator(); }

inline void RequireJobAccess(const JobRecord& job) {
  if (!MaySeeJob(job)) Fail(win::ERROR_ACCESS_DENIED, "job " + std::to_string(job.id) + " is another user's");
}

}  // namespace platform::spooler
