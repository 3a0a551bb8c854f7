// Programs of the installed product that the installer runs, as the
// product's installer would: the database set-up and the update service's
// registration.
#pragma once
#include <string>
#include <vector>

namespace setup {

// Runs `name` from `folder` (ending with "/") with its arguments, in that
// folder, and waits for it. False when the program is not installed;
// std::runtime_error when it cannot be started. Its exit code otherwise.
bool RunInstalledProgram(const std::string& folder, const std::string& name, const std::vector<std::string>& arguments,
                         unsigned long* exitCode = nullptr);

// The update program's query server ("RumboUpdate.Query") registered from
// the installed folder, as its /regserver writes it, so the configuration
// program's update check finds it; removed again by /unregserver.
void RegisterUpdateService(const std::string& folder);
void UnregisterUpdateService(const std::string& folder);

}  // namespace setup
