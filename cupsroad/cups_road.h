// What the CUPS queue's backend and its job program agree on: where an
// installation keeps the job program, the record of the machine root beside
// the backend, and the exit codes.
#pragma once

namespace cups_road {

// The queue every application prints to, and the virtual printer behind it.
constexpr const char* kQueueName = "Tovik_Sparlo";
constexpr const char* kQueueInfo = "Tovik Sparlo";
constexpr const char* kDeviceUri = "tovik-sparlo:/";
constexpr const char* kVirtualPrinter = "Tovik Sparlo";
// The queue's operation policy, as CUPS ships it: only a user the scheduler
// authenticated creates a job (local clients by their socket's credentials),
// so that the user a job names is the one who sent it.
constexpr const char* kQueuePolicy = "authenticated";

// The backend's file name, and the file beside it that names the machine
// root whose virtual printer takes the queue's jobs (one absolute path).
constexpr const char* kBackendName = "tovik-sparlo";
constexpr const char* kRootRecordSuffix = ".machine-root";
// The job program, below the machine root.
constexpr const char* kJobProgram = "Program Files/Tovik Sparlo/tovik-sparlo-job";

// How a backend ends, as CUPS reads its exit code.
constexpr int kBackendOk = 0;
constexpr int kBackendFailed = 1;  // the queue's error policy (abort-job) decides
constexpr int kBackendHold = 3;  // held until it is let go again
constexpr int kBackendCancel = 5;
constexpr int kBackendRetry = 6;  // held, and run again later
// The job program's answer that the port runs jobs as the print service
// account (RunAsUser 0): the backend starts it again as that account.
constexpr int kRunAsServiceAccount = 100;

// A job whose document renders long lets the queue go on with the jobs
// behind it: after QueueHoldTime (HKLM\SOFTWARE\Tovik\Platform, REG_DWORD
// seconds; kDefaultQueueHoldSeconds when not set) while another job waits,
// the backend ends with the job held and the job's keeper keeps the
// rendering apart (job_keeper.h). The job program's channel to its keeper
// is the descriptor this variable names (keeper_words.h).
constexpr const char* kQueueChannelVariable = "SPARLO_QUEUE_CHANNEL";
constexpr unsigned kDefaultQueueHoldSeconds = 5;
// The scheduler's word on a job that renders apart begins so.
constexpr const char* kRenderingApart = "the document is still rendering";
constexpr const char* kRenderingApartWord =
    "the document is still rendering: other jobs print meanwhile, and this job ends once it has been handed over";
// The word of a run of the job that comes while an earlier one renders apart.
constexpr const char* kEarlierRunRendersApart =
    "the document is still rendering apart from the queue; this job ends once it has been handed over";

// Who the job program runs as (its --as= argument).
constexpr const char* kAsUser = "user";        // the job's own Linux user
constexpr const char* kAsService = "service";  // the print service account
constexpr const char* kAsClaimed = "claimed";  // the print service account, for a user the scheduler did not authenticate
constexpr const char* kAsSelf = "self";        // the scheduler's own user (a scheduler not run by root)

}  // namespace cups_road
