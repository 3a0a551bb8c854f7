// The machine root: the folder that holds all state of the emulated machine
// ($SPARLO_ROOT, else the machine root the system's record names, else
// $XDG_DATA_HOME/tovik-sparlo, else ~/.local/share/tovik-sparlo).
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The machine root, created on first use; without a trailing "/". A machine
// root of one user (the default under the home folder) is made mode 0700.
// Throws std::runtime_error when it cannot be had or the system's record
// names none.
std::string MachineRoot();

// A path below the machine root ("spool" gives "<root>/spool"); the folder
// that holds it is created on demand when `create` is set.
std::string RootPath(std::string_view relative, bool createParent = false);

// The system's record of the machine root for every user of the computer:
// /etc/tovik-sparlo/machine-root, or the file $SPARLO_SYSTEM_RECORD names
// when that is set (tests keep their own record).
std::string SystemRootRecordPath();
// The machine root the system's record names; nullopt without a record.
// Throws std::runtime_error when the record names none.
std::optional<std::string> SystemMachineRoot();
// Whether this process works in the installation for every user of the
// computer: the machine root the system's record names, or one that bears
// the installation's mark (a file of root's at its top; a job the print
// service starts finds its machine root without the system's record).
bool InSystemMachineRoot();
constexpr const char* kForEveryUserMark = "for-every-user";

// The current user: the Linux user's name. $SPARLO_USER names another user
// only for a process that may act for others in its machine root: one whose
// machine root is its own, root, or the print service account.
std::string CurrentUser();
// Whether this process may act for another user (see CurrentUser).
bool MayActForOtherUsers();

// Creates a folder and its parents (mode 0755); true when it exists afterwards.
bool MakeFolders(const std::string& path);

}  // namespace platform
