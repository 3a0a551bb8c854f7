// Freedesktop desktop entries: the launchers of the desktop's menus and the
// programs its session starts at log-in (XDG autostart), written as the
// Desktop Entry Specification reads them.
#pragma once
#include <string>
#include <vector>

namespace platform {

struct DesktopEntry {
  std::string name;
  std::string comment;                  // optional
  std::vector<std::string> exec;        // the program (an absolute path or one on PATH) and its arguments
  std::string tryExec;                  // optional: the entry counts only while this program exists
  std::string icon;                     // optional: an icon file's absolute path
  std::vector<std::string> categories;  // optional: the menu's categories
  std::string startupWMClass;           // optional: the class of the program's windows
};

// "[Desktop Entry]" and its keys. Values are escaped as desktops expect to read
// them; each Exec argument is quoted when it needs it and "%" is doubled.
std::string DesktopEntryText(const DesktopEntry& entry);

// The folders the desktop reads: launchers from $XDG_DATA_HOME/applications
// (~/.local/share/applications; the system's /usr/local/share/applications
// for root without XDG_DATA_HOME), log-in programs from
// $XDG_CONFIG_HOME/autostart (~/.config/autostart). Without a trailing "/".
// A machine root of its own (a test's, a demo's) puts nothing outside
// itself: without the XDG variable the folder is empty, and nothing is written.
std::string ApplicationsFolder();
std::string AutostartFolder();
// Whether the environment names a machine root of its own (SPARLO_ROOT) or a
// record of its own (SPARLO_SYSTEM_RECORD) instead of the computer's.
bool InMachineRootOfItsOwn();

// Writes the entry (mode 0644) through a temporary file renamed into place,
// creating the folder; false when it could not be written.
bool WriteDesktopEntry(const std::string& path, const DesktopEntry& entry);

}  // namespace platform
