// The programs of the system that a print service's jobs started and that
// still run: the queue's backends and the keepers of their jobs' runs, the
// job programs (the users' followers of hand-overs among them, which outlive
// their jobs to book them) and the processors. They have
// the scheduler's local socket as CUPS_SERVER, whatever machine root they
// print in. Link sparlo_testing_cups.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

namespace testing_support {

// Their process ids; a process this user may not look into is not seen.
std::vector<pid_t> JobProgramsOf(const std::string& socket);

}  // namespace testing_support
