// Windows starts the programs named in HKEY_LOCAL_MACHINE's Run key at each
// log-in; the Linux desktop starts its XDG autostart entries. The registry
// calls this after a value of that key changed, so that the current user's
// autostart folder holds one entry for each value of the key, no more.
#pragma once
#include <string>

namespace platform {

constexpr const char* kRunKeyPath = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

// Never fails: the Run key is what counts, its mirror is the desktop's.
void MirrorRunKeyToAutostart() noexcept;

// The entry file of one Run value of this machine root.
std::string AutostartEntryPath(const std::string& valueName);

}  // namespace platform
