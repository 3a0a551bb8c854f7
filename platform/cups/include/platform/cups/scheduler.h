// The scheduler of the print service that libcups chooses (CUPS_SERVER, the
// client configuration, the local socket).
#pragma once
#include <string>

namespace platform::cups {

// "host:port" or the socket path of that scheduler.
std::string SchedulerAddress();

}  // namespace platform::cups
