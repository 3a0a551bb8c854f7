// Programs of the installed product that the installer runs, as the
// product's installer would: the database set-up and the update service's
// registration.
#pragma once
#include <chrono>
#include <string>
#include <vector>

namespace setup {

// How long the installer waits for a program it runs, which ends within a
// second or two unless it waits on something: on the statistics database or
// a named object of every user's, which any user can hold for good.
inline constexpr std::chrono::seconds kLongestProgramRun{10};

enum class ProgramRun { NotInstalled, Ended, Stopped };

// Runs `name` from `folder` (ending with "/") with its arguments, in that
// folder, and waits for it kLongestProgramRun at most; a program still
// running then is stopped with every process it started (Stopped).
// std::runtime_error when it cannot be started. Its exit code when it ended.
ProgramRun RunInstalledProgram(const std::string& folder, const std::string& name,
                               const std::vector<std::string>& arguments, unsigned long* exitCode = nullptr);

// Ends every user's running programs of the installation in `folder`
// (ending with "/"), found by their executable there (/proc), before their
// files go: each user's configuration program as the product's
// uninstallation ends it (Sparlo /uninstall, run as that user), then what
// still runs from the folder (the statistics viewer, a job's processor) is
// asked to end (SIGTERM, the end of a session for the desktop programs) and
// killed when it still runs after kLongestProgramRun. Another user's
// programs are ended only by root, who may.
void EndRunningPrograms(const std::string& folder);

// The update program's query server ("RumboUpdate.Query") registered from
// the installed folder, as its /regserver writes it, so the configuration
// program's update check finds it; removed again by /unregserver.
void RegisterUpdateService(const std::string& folder);
void UnregisterUpdateService(const std::string& folder);

}  // namespace setup
