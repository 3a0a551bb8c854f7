/*
 * Prepares the configuration program's files and helpers before any window exists.
 * FormProgramFiles fills in the vendor and product names and every folder and file path. The other
 * steps read those paths, so it has to run first. RefreshShippedCopies uses the two version
 * comparers to decide which shipped files replace their working copies. StartProgram launches a
 * helper program through ShellExecuteEx and can wait for it, and RunDatabaseSetup is built on it.
 * LoadProductSettingsFile decrypts the branding file into the global link values and the
 * supported-model list.
 */
#include "program_start.h"

#include <filesystem>

#include "branding_text.h"
#include "delphi/platform_strings.h"
#include "framework7/product/tarvo_utils.h"
#include "fwformats/ini_file.h"
#include "platform/errors.h"
#include "platform/handle.h"
#include "platform/process.h"
#include "platform/shell.h"
#include "printer_list.h"

namespace sparlo_config {

using fw7::CTarvoUtils;

namespace {

bool FileExists(const std::string& name) {
  std::error_code error;
  // The error_code overload reports a missing or unreadable path as false instead of throwing.
  return !name.empty() && std::filesystem::is_regular_file(name, error);
}

std::string FileNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  // Keeps the trailing slash so file names can be appended directly: "/opt/app/cfg" gives
  // "/opt/app/". Only '/' counts as a separator.
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Copies `source` over `dest` when dest is missing or `older` says so.
void CopyWhenNewer(const std::string& source, const std::string& dest, int (*compare)(const std::string&, const std::string&),
                   const Log& log) {
  if (!FileExists(source) || dest.empty()) return;
  // The argument order is dest, then source: a result of 0 or more means the working copy is the
  // same version or newer, so it is kept.
  if (FileExists(dest) && compare(dest, source) >= 0) return;
  try {
    CTarvoUtils::CopyFile(source, dest);
  } catch (const std::exception& e) {
    // The failure is only logged. Start-up carries on with whatever copy exists.
    if (log) log("Could not copy " + source + " to " + dest + ": " + e.what());
  }
}

std::string BrandingFileVersion(const std::string& fileName) {
  delphi::TStringList lines;
  if (!CTarvoUtils::LoadEncryptedTextFile(fileName, &lines)) return "";
  return BrandingVersion(lines.Text());
}

}  // namespace

void FormProgramFiles(const std::string& exePath, TStartMode mode, TProgramNames& names,
                      fw7::pelnor::TProgramFiles& files) {
  CTarvoUtils::GetVendorAndProduct(nullptr, names.Vendor, names.Product);
  files.ExePath = exePath;
  // Because this folder ends with '/', the help file and helper names below are plain
  // concatenations.
  files.ProgramFolder = FolderOf(exePath);
  files.UserDataFolder = CTarvoUtils::GetUserAppDataFolder(names.Vendor, names.Product);
  // Below 600 the shared data goes to the common application-data folder; otherwise it goes to the
  // common documents folder.
  files.SharedDataFolder = CTarvoUtils::GetWindowsVersion() < 600
                               ? CTarvoUtils::GetCommonAppDataFolder(names.Vendor, names.Product)
                               : CTarvoUtils::GetCommonDocumentsFolder(names.Vendor, names.Product);
  files.SharedLogFile = files.SharedDataFolder + names.Product + ".log";
  files.UserLogFile = files.UserDataFolder + names.Product + ".log";
  // Named after the executable's own file name, so "cfg.exe" gives "cfg.exe.ini".
  files.UserIniFile = files.UserDataFolder + FileNameOf(exePath) + ".ini";
  files.DatabaseFile = files.SharedDataFolder + "Sparlo.sdf";
  files.BrandingFile = files.SharedDataFolder + "Sparlo.ssf";
  files.HelpFile = files.ProgramFolder + "Sparlo.chm";
  files.DialogMode = mode == TStartMode::Dialog;
  files.StartedHidden = StartsHidden(mode);
}

void RefreshShippedCopies(const fw7::pelnor::TProgramFiles& files, const std::string& product, const Log& log) {
  CopyWhenNewer(files.ProgramFolder + "Sparlo.ssf", files.BrandingFile, CompareProductFileVersion, log);
  // The shipped ini is named after the product, but the copy it replaces is named after the
  // executable.
  CopyWhenNewer(files.ProgramFolder + product + ".ini", files.UserIniFile, CompareIniFileVersion, log);
}

int CompareProductFileVersion(const std::string& a, const std::string& b) {
  return CTarvoUtils::CompareVersions(BrandingFileVersion(a), BrandingFileVersion(b));
}

int CompareIniFileVersion(const std::string& a, const std::string& b) {
  // A missing file or key reads as an empty version.
  return CTarvoUtils::CompareVersions(fwformats::IniFile(a).ReadString("Application", "Version", ""),
                                      fwformats::IniFile(b).ReadString("Application", "Version", ""));
}

bool StartProgram(const std::string& program, const std::string& parameters, bool shown, bool wait,
                  const std::function<bool()>& whileWaiting, int* exitCode) {
  win::SHELLEXECUTEINFOA info{};
  info.cbSize = sizeof info;
  // NOCLOSEPROCESS makes the shell return the process handle, which is closed at the end. NO_UI
  // keeps the shell from showing error dialogs.
  info.fMask = win::SEE_MASK_NOCLOSEPROCESS | win::SEE_MASK_FLAG_NO_UI;
  info.lpVerb = "open";
  info.lpFile = program.c_str();
  info.lpParameters = parameters.c_str();
  info.nShow = shown ? 1 : 0;  // SW_SHOWNORMAL, SW_HIDE
  // Launches that produce no process handle also count as not started.
  if (!win::ShellExecuteExA(&info) || info.hProcess == nullptr) return false;
  bool ended = false;
  while (wait && !ended) {
    // With a callback, it polls every 50 ms. Without one, it blocks in a single infinite wait. Any
    // result other than a timeout, including a failed wait, ends the loop.
    ended = win::WaitForSingleObject(info.hProcess, whileWaiting ? 50 : win::INFINITE) != win::WAIT_TIMEOUT;
    // When the callback answers false, waiting stops but the child keeps running, and exitCode is
    // left untouched.
    if (!ended && !whileWaiting()) break;
  }
  win::DWORD code = 0;
  if (ended && exitCode && win::GetExitCodeProcess(info.hProcess, &code)) *exitCode = int(code);
  win::CloseHandle(info.hProcess);
  // True means only that the program started. It says nothing about its exit code or whether
  // waiting finished.
  return true;
}

void RunDatabaseSetup(const std::string& programFolder) {
  const std::string program = programFolder + "PelnorDBSetup";
  // Runs hidden and blocks with no callback until the setup ends. Its result and exit code are
  // ignored.
  if (FileExists(program)) StartProgram(program, "", false, true);
}

void LoadProductSettingsFile(const std::string& fileName, fw7::pelnor::TOEMPrinterList& models, const Log& log) {
  delphi::TStringList lines;
  if (CTarvoUtils::LoadEncryptedTextFile(fileName, &lines)) {
    const BrandingText branding = ParseBrandingText(lines.Text(), [&](const std::string& key, const std::string& value) {
      // Unknown keys are logged and skipped; they never stop the load.
      if (log) log("Ignored " + key + " in " + fileName + ": " + value);
    });
    // Overwrites only the keys the file names. Other link values stay.
    for (const auto& [key, value] : branding.links) fw7::pelnor::LinkValues()[key] = value;
    models = branding.oemPrinters;
  }
  // Runs even when the file could not be read, so an empty list always gets the built-in models.
  InitSupportedModelList(models);
}

}  // namespace sparlo_config
