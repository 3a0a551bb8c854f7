// The rule that names a process's machine root from its environment, for
// this process and for others (whose environment /proc shows).
#pragma once
#include <optional>
#include <string>

namespace platform {

// $SPARLO_ROOT, else the root that the system's record names (the file at
// systemRecord, or the standard one when null), else
// $XDG_DATA_HOME/tovik-sparlo, else $HOME/.local/share/tovik-sparlo; null or
// empty values count as unset. Throws std::runtime_error when the record
// names no machine root.
std::string MachineRootFrom(const char* sparloRoot, const char* systemRecord, const char* xdgDataHome,
                            const char* home);

// The root a record file names; nullopt when there is no such file.
// Throws std::runtime_error when it cannot be read or names none.
std::optional<std::string> ReadMachineRootRecord(const std::string& path);

}  // namespace platform
