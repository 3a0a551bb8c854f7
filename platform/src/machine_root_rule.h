// The rule that names a process's machine root from its environment, for
// this process and for others (whose environment /proc shows).
#pragma once
#include <string>

namespace platform {

// $SPARLO_ROOT, else $XDG_DATA_HOME/tovik-sparlo, else
// $HOME/.local/share/tovik-sparlo; null or empty values count as unset.
std::string MachineRootFrom(const char* sparloRoot, const char* xdgDataHome, const char* home);

}  // namespace platform
