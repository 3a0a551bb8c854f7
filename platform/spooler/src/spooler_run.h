// The port thread of one job: the printer's port monitor takes the job's
// data through OpenPort, StartDocPort, WritePort, EndDocPort and ClosePort,
// while no other job uses that port (a lock per port, between processes).
#pragma once
#include "platform/types.h"

namespace platform::spooler {

// Prints a job that is spooled and queued, in this process, and removes it
// (a printer that keeps printed jobs keeps its record). Throws SpoolerError:
// ERROR_PRINT_CANCELLED when the job was cancelled before all its data went
// out, the monitor's error when the port failed.
// A failed job (the port's error, a document the port could not end,
// JOB_STATUS_ERROR set by the monitor, or a job that ran past the job-time
// limit) stays queued with its data, status JOB_STATUS_ERROR and the reason
// as its status text, and SpoolerError carries that reason.
void RunJob(win::DWORD id);
// RunJob for a queued job that no living process prints (a restarted one);
// ERROR_INVALID_PRINTER_STATE when one does. The job is taken under the
// spool lock, so that of two restarts at once only one prints it.
void RunQueuedJob(win::DWORD id);

}  // namespace platform::spooler
