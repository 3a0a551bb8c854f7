// The machine root: the folder that holds all state of the emulated machine
// ($SPARLO_ROOT, else $XDG_DATA_HOME/tovik-sparlo, else ~/.local/share/tovik-sparlo).
#pragma once
#include <string>
#include <string_view>

namespace platform {

// The machine root, created on first use; without a trailing "/".
std::string MachineRoot();

// A path below the machine root ("spool" gives "<root>/spool"); the folder
// that holds it is created on demand when `create` is set.
std::string RootPath(std::string_view relative, bool createParent = false);

// The current user: $SPARLO_USER, else the Linux user name.
std::string CurrentUser();

// Creates a folder and its parents (mode 0755); true when it exists afterwards.
bool MakeFolders(const std::string& path);

}  // namespace platform
