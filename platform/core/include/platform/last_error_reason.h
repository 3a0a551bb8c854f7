// A line that says more than the calling thread's last error code can: what
// failed and why (which file was refused, say), for a caller that keeps only
// the code from a library's answer and tells the user.
#pragma once
#include <string>

#include "platform/types.h"

namespace platform {

// Sets the calling thread's last error with `reason`, which goes with that
// code until the next SetLastError.
void SetLastErrorWithReason(win::DWORD code, std::string reason);

// The line kept with the calling thread's last error, else its code's
// message (ErrorLine).
std::string LastErrorLine();

}  // namespace platform
