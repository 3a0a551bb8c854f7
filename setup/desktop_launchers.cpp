#include "desktop_launchers.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "install_files.h"
#include "installed_programs.h"
#include "made_folders.h"
#include "platform/desktop_entry.h"
#include "platform/errors.h"
#include "platform/machine_root.h"
#include "platform/registry.h"

namespace fs = std::filesystem;

namespace setup {
namespace {

constexpr const char* kRunKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
// In the installation folder: the folders the launchers' writing made.
constexpr const char* kMadeFoldersRecord = "made-folders";

struct Launcher {
  std::string path;
  platform::DesktopEntry entry;
};

// A launcher starts the program in this machine root, wherever the user's
// default root is (`naming`: it names the machine root).
std::vector<std::string> Command(const std::string& program, bool naming) {
  std::vector<std::string> command;
  if (naming) command = {"env", "SPARLO_ROOT=" + platform::MachineRoot()};
  command.push_back(program);
  return command;
}

bool NamesMachineRoot() {
  const char* root = std::getenv("SPARLO_ROOT");
  return root && *root;
}

std::vector<Launcher> Launchers(const std::string& installFolder, bool naming = NamesMachineRoot()) {
  const struct {
    std::string path, name, comment, program, icon;
    std::vector<std::string> categories;
  } launchers[] = {
      {ConfigurationLauncherPath(), "Tovik Sparlo", "Set how much ink your print jobs save, the printer and the output",
       "Sparlo", "sparlo.svg", {"Settings", "HardwareSettings", "Printing"}},
      {StatisticsLauncherPath(), "Tovik Sparlo Statistics", "See the pages printed and the ink saved", "PelnorStat",
       "pelnorstat.svg", {"Office", "Chart"}},
  };
  std::vector<Launcher> result;
  for (const auto& l : launchers) {
    platform::DesktopEntry entry;
    entry.name = l.name;
    entry.comment = l.comment;
    entry.exec = Command(installFolder + l.program, naming);
    entry.tryExec = installFolder + l.program;
    entry.icon = installFolder + "icons/" + l.icon;
    entry.categories = l.categories;
    entry.startupWMClass = l.name;  // the class of its windows: the application name
    result.push_back({l.path, entry});
  }
  return result;
}

// Whether the file holds exactly this entry (read no further than its size).
bool Holds(const std::string& path, const platform::DesktopEntry& entry) {
  const std::string expected = platform::DesktopEntryText(entry);
  std::ifstream in(path, std::ios::binary);
  std::string text(expected.size() + 1, '\0');
  in.read(text.data(), std::streamsize(text.size()));
  text.resize(std::size_t(in.gcount()));
  return text == expected;
}

}  // namespace

std::string ConfigurationLauncherPath() { return platform::ApplicationsFolder() + "/tovik-sparlo.desktop"; }
std::string StatisticsLauncherPath() { return platform::ApplicationsFolder() + "/tovik-sparlo-statistics.desktop"; }

void InstallDesktopLaunchers(const std::string& sourceFolder, const std::string& installFolder) {
  std::error_code error;
  fs::create_directories(installFolder + "icons", error);
  for (const auto& icon : fs::directory_iterator(sourceFolder + "icons", error))
    if (icon.path().extension() == ".svg")
      InstallFile(icon.path().string(), installFolder + "icons/" + icon.path().filename().string());
  const std::string applications = platform::ApplicationsFolder();
  if (applications.empty()) return;  // a machine root of its own keeps out of the menu
  const std::vector<std::string> missing = MissingFolders(applications);
  std::string unwritten;
  for (const Launcher& launcher : Launchers(installFolder)) {
    if (!fs::exists(launcher.entry.tryExec, error)) continue;  // a build without that program
    if (!platform::WriteDesktopEntry(launcher.path, launcher.entry)) {
      unwritten = launcher.path;
      break;
    }
  }
  RecordMadeFolders(installFolder + kMadeFoldersRecord, missing);
  if (!unwritten.empty()) throw std::runtime_error("cannot write the launcher " + unwritten);
}

void RemoveDesktopLaunchers(const std::string& installFolder) {
  // Every user's running programs of the installation end, the
  // configuration program as on Windows, where the uninstaller asks it to.
  EndRunningPrograms(installFolder);
  win::HKEY run = nullptr;
  if (win::RegOpenKeyExA(win::HKEY_LOCAL_MACHINE, kRunKey, 0, win::KEY_SET_VALUE, &run) == win::ERROR_SUCCESS) {
    win::RegDeleteValueA(run, "Sparlo");
    win::RegCloseKey(run);
  }
  std::error_code error;
  // Installed with the machine root named (the installation for every user
  // is installed so) or without.
  if (!platform::ApplicationsFolder().empty())
    for (bool naming : {false, true})
      for (const Launcher& launcher : Launchers(installFolder, naming))
        if (Holds(launcher.path, launcher.entry)) fs::remove(launcher.path, error);
  RemoveMadeFolders(installFolder + kMadeFoldersRecord);
}

}  // namespace setup
