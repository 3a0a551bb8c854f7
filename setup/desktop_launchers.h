// The installation's place on a Linux desktop: the product's icons in the
// installation folder, and launchers of the configuration program and the
// statistics viewer in the user's menu. Uninstalling ends a running
// configuration program ("Sparlo /uninstall"), removes the launchers, the
// folders that installing them made (when they are empty then) and the
// autostart value of the Run key (whose log-in entry goes with it).
#pragma once
#include <string>

namespace setup {

// Throws std::runtime_error when a launcher cannot be written.
void InstallDesktopLaunchers(const std::string& sourceFolder, const std::string& installFolder);
// Leaves launchers that another installation wrote.
void RemoveDesktopLaunchers(const std::string& installFolder);

// The launchers' files, in the desktop's applications folder.
std::string ConfigurationLauncherPath();
std::string StatisticsLauncherPath();

}  // namespace setup
