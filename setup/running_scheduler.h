// The scheduler of a print service as it runs on this computer: the cupsd
// process that holds the listening socket at the print service's address
// (/proc), and the folders its configuration gives it.
#pragma once
#include <string>

#include "scheduler_config.h"

namespace setup {

// The folders of the scheduler that listens at `address` ("host:port" of
// this computer, or a socket path). Throws std::runtime_error saying why
// when no scheduler of this computer that this process may look at listens
// there.
SchedulerFolders RunningSchedulerFolders(const std::string& address);

}  // namespace setup
