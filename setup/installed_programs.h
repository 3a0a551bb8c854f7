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

// The update program's query server ("RumboUpdate.Query") registered from
// the installed folder, as its /regserver writes it, so the configuration
// program's update check finds it; removed again by /unregserver.
void RegisterUpdateService(const std::string& folder);
void UnregisterUpdateService(const std::string& folder);

}  // namespace setup
