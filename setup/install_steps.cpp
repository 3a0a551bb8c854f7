#include "install_steps.h"

#include <filesystem>
#include <stdexcept>
#include <vector>

#include "desktop_launchers.h"
#include "install_files.h"
#include "installed_programs.h"
#include "platform/database_side_files.h"
#include "platform/dynlib.h"
#include "platform/handle.h"
#include "platform/machine_root.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/system.h"
#include "support/registry_key.h"

using namespace win;
namespace fs = std::filesystem;

namespace setup {
namespace {

bool HasUserSetting(HKEY root, const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, kProductKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  const bool found = RegQueryValueExA(key, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  RegCloseKey(key);
  return found;
}

// The configuration program's defaults for what the user has not set, so
// that its window and the processor agree on a fresh install.
void WriteMissingUserDefaults(HKEY root) {
  CRegistryKey settings(root);
  settings.CreateKey(kProductKey);
  const std::pair<const char*, DWORD> numbers[] = {{"SavingsPercentage", 25}, {"CheckPrintMode", 0}, {"ShowDialog", 1},
                                                   {"AdvUsageStat", 0},       {"EnhancedMicrLineQuality", 0}};
  for (const auto& [name, value] : numbers)
    if (!HasUserSetting(root, name)) settings.SetDWORD(name, value);
  const std::pair<const char*, const char*> texts[] = {{"PrintOutFormat", ""}, {"DefaultImageFormat", "jpeg"}};
  for (const auto& [name, value] : texts)
    if (!HasUserSetting(root, name)) settings.SetString(name, value);
}

// The installer runs with administrator rights, so its user is one of the
// machine's administrators (the platform's list); nobody is listed twice.
void AddInstallingUserToAdministrators() {
  if (IsUserAnAdmin()) return;
  constexpr const char* kPlatformKey = "SOFTWARE\\Tovik\\Platform";
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kPlatformKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    throw std::runtime_error(std::string("cannot open HKEY_LOCAL_MACHINE\\") + kPlatformKey);
  DWORD type = 0, size = 0;
  std::string list;
  if (RegQueryValueExA(key, "Administrators", nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_MULTI_SZ) {
    list.resize(size);
    if (RegQueryValueExA(key, "Administrators", nullptr, &type, reinterpret_cast<BYTE*>(list.data()), &size) !=
        ERROR_SUCCESS)
      size = 0;
    list.resize(size);
  }
  // The names without their closing empty string, each ended by a zero.
  while (!list.empty() && list.back() == '\0') list.pop_back();
  if (!list.empty()) list += '\0';
  list += platform::CurrentUser();
  list.append(2, '\0');
  const LONG status = RegSetValueExA(key, "Administrators", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(list.data()),
                                     DWORD(list.size()));
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) throw std::runtime_error("cannot add the installing user to the administrators");
}

// The product's files, every one built by ./sparlo-build; "reg.ini" (the
// product's names, when a build ships other ones) only when it is there.
// `reg` is there so that every user of the installation changes their
// settings without a desktop.
const std::vector<std::string> kProductFiles = {
    "PelnorRun",       "libHeskPort.so",     "libKobbel.so",     "libSparloPlatform.so", "libSparloPlatformText.so",
    "libSparloCups.so", "libshfolder.so",    "PelnorPrint",      "PelnorPSKill",         "libMirleLite.so",
    "libWendLib.so",   "PRAVEN.DAT",         "libPelnorLib.so",  "libTarvoAppUtils.so",  "PelnorDBSetup",
    "Sparlo.tdf",      "Sparlo.sch",         "Sample.bmp",       "libSparloWindow.so",   "Sparlo",
    "Sparlo.ssf",      "PelnorStat",         "Kelt",             "RumboUpdate",          "tovik-sparlo-job",
    "reg"};
const std::vector<std::string> kOptionalFiles = {"reg.ini"};

// The printer setup library's exports, called by name as any installer would.
class Kobbel {
 public:
  explicit Kobbel(const std::string& folder) {
    module_ = LoadLibraryA((folder + "Kobbel.dll").c_str());
    if (module_ == nullptr) throw std::runtime_error("cannot load the printer setup library from " + folder);
  }
  ~Kobbel() { FreeLibrary(module_); }
  Kobbel(const Kobbel&) = delete;
  Kobbel& operator=(const Kobbel&) = delete;

  template <class... Args>
  BOOL Call(const char* name, Args... args) {
    using Fn = BOOL (*)(Args...);
    auto fn = reinterpret_cast<Fn>(GetProcAddress(module_, name));
    if (fn == nullptr) throw std::runtime_error(std::string("the printer setup library has no ") + name);
    return fn(args...);
  }
  // Like Call, but a false result is an error with the library's reason.
  template <class... Args>
  void Must(const char* name, Args... args) {
    if (!Call(name, args...)) throw std::runtime_error(std::string(name) + " failed: " + LastError());
  }
  std::string LastError() {
    auto code = reinterpret_cast<DWORD (*)()>(GetProcAddress(module_, "GetLastErrorCode"));
    auto text = reinterpret_cast<const char* (*)(DWORD)>(GetProcAddress(module_, "GetErrorMessage"));
    if (code == nullptr || text == nullptr) return "unknown error";
    DWORD c = code();
    const char* message = text(c);
    return std::to_string(c) + " " + (message ? message : "");
  }

 private:
  HMODULE module_;
};

void SetString(HKEY root, const char* keyPath, const char* name, const std::string& value) {
  CRegistryKey key(root);
  key.CreateKey(keyPath);
  key.SetString(name, value.c_str());
}

}  // namespace

// Debian's Ghostscript stands in the first key the processor looks for.
void WriteGhostscriptKeys() {
  std::string lib;
  if (fs::exists("/usr/share/ghostscript"))
    for (const auto& entry : fs::directory_iterator("/usr/share/ghostscript"))
      if (fs::is_directory(entry.path() / "lib"))
        lib = (entry.path() / "Resource/Init").string() + ":" + (entry.path() / "lib").string();
  SetString(HKEY_LOCAL_MACHINE, kGhostscriptKey, "GS_DLL", "/usr/bin/gs");
  SetString(HKEY_LOCAL_MACHINE, kGhostscriptKey, "GS_LIB", lib);
}

namespace {

// Every file is checked before the first is replaced, so an incomplete build
// leaves an installation as it was.
void CopyProductFiles(const std::string& from, const std::string& to) {
  if (const auto missing = MissingProductFiles(from); !missing.empty())
    throw std::runtime_error("missing " + from + missing.front());
  fs::create_directories(to);
  for (const auto& name : kProductFiles) InstallFile(from + name, to + name);
  for (const auto& name : kOptionalFiles)
    if (fs::exists(from + name)) InstallFile(from + name, to + name);
}

std::string ReadString(HKEY root, const char* path, const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  char value[512] = "";
  DWORD type = 0, size = sizeof value - 1;
  const bool read = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(value), &size) == ERROR_SUCCESS;
  RegCloseKey(key);
  return read && (type == REG_SZ || type == REG_EXPAND_SZ) ? std::string(value) : std::string();
}

bool PrinterExists(const char* name) {
  HANDLE printer = nullptr;
  if (!OpenPrinterA(const_cast<LPSTR>(name), &printer, nullptr)) return false;
  ClosePrinter(printer);
  return true;
}

// An existing virtual printer is put back on the product's port and driver,
// with bidirectional support off, as a fresh install makes it.
void RepairVirtualPrinter() {
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSA administer{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterA(const_cast<LPSTR>(kPrinterName), &printer, &administer))
    throw std::runtime_error(std::string("cannot open the printer ") + kPrinterName);
  DWORD needed = 0;
  GetPrinterA(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  bool repaired = needed > 0 && GetPrinterA(printer, 2, buffer.data(), needed, &needed);
  if (repaired) {
    auto& info = *reinterpret_cast<PRINTER_INFO_2A*>(buffer.data());
    std::string port = kPortName, driver = kDriverName;
    const bool right = info.pPortName != nullptr && port == info.pPortName && info.pDriverName != nullptr &&
                       driver == info.pDriverName && !(info.Attributes & PRINTER_ATTRIBUTE_ENABLE_BIDI);
    if (!right) {
      info.pPortName = port.data();
      info.pDriverName = driver.data();
      info.Attributes &= ~PRINTER_ATTRIBUTE_ENABLE_BIDI;
      info.pDevMode = nullptr;
      info.pSecurityDescriptor = nullptr;
      repaired = SetPrinterA(printer, 2, buffer.data(), 0);
    }
  }
  ClosePrinter(printer);
  if (!repaired) throw std::runtime_error(std::string("cannot repair the printer ") + kPrinterName);
}

void DeleteTree(HKEY root, const char* path) { RegDeleteTreeA(root, path); }

// Removes a key's parent when the key was its last child (the vendor key).
void DeleteIfEmpty(HKEY root, const char* path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  DWORD subKeys = 0, values = 0;
  RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                   nullptr);
  RegCloseKey(key);
  if (subKeys == 0 && values == 0) RegDeleteKeyA(root, path);
}

// Creates or upgrades the usage-statistics database, as the product's
// installer runs the set-up program once; it reports its own failures in the
// user's product log. False when it was stopped, the database held.
bool RunDatabaseSetup(const std::string& folder) {
  return RunInstalledProgram(folder, "PelnorDBSetup", {}) != ProgramRun::Stopped;
}

// The usage statistics outlive the product, as printed documents do: the
// database stays, everything else of the folder goes. Its side files stay
// with it: a program that still has it open uses its log and shared-memory
// index, a journal left by a program that ended half-way belongs to it, and
// the log and index of the database every user writes in the installation
// for every user are kept for good (platform/sqlite_open.h).
void RemoveDataFolderKeepingStatistics(const std::string& data) {
  std::error_code ignored;
  if (!fs::is_directory(data, ignored)) return;
  bool kept = false;
  for (const auto& entry : fs::directory_iterator(data, ignored)) {
    const std::string name = entry.path().filename().string();
    if (name == "Sparlo.sdf" || platform::DatabaseOfSideFile(name) == "Sparlo.sdf") {
      kept = true;
      continue;
    }
    fs::remove_all(entry.path(), ignored);
  }
  if (!kept) {
    fs::remove(data, ignored);
    fs::remove(fs::path(data).parent_path(), ignored);  // the vendor's folder, when it was the last
  }
}

std::string UserDataFolder(int csidl) {
  char path[MAX_PATH] = "";
  if (SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path) != S_OK) return {};
  return std::string(path) + "/Ulmer/Sparlo";
}

}  // namespace

std::vector<std::string> MissingProductFiles(const std::string& sourceFolder) {
  std::vector<std::string> missing;
  std::error_code error;
  for (const auto& name : kProductFiles)
    if (!fs::is_regular_file(sourceFolder + name, error)) missing.push_back(name);
  if (!fs::is_directory(sourceFolder + "icons", error)) missing.push_back("icons");
  return missing;
}

// The virtual printer takes every paper a job may come on, as a PostScript
// driver lists them; its page is the job's page.
platform::DeviceDescription VirtualPrinterDevice() {
  platform::DeviceDescription device = platform::GenericPdfDevice(600);
  device.papers = platform::KnownPapers();
  return device;
}

void WriteUserSettings(HKEY root) {
  CRegistryKey settings(root);
  settings.CreateKey(kProductKey);
  char current[260] = "";
  settings.QueryString("TargetPrinterName", current, sizeof current);
  if (current[0] == '\0') settings.SetString("TargetPrinterName", kTargetPrinterName);
  settings.SetString("PrinterName", kPrinterName);
  WriteMissingUserDefaults(root);
}

std::string InstallFolder() { return platform::RootPath("Program Files/Tovik Sparlo") + "/"; }
std::string TargetPrinterFolder() { return platform::RootPath("Printers/Sparlo PDF") + "/"; }
std::string StatisticsFolder() { return UserDataFolder(CSIDL_COMMON_DOCUMENTS); }

InstallOutcome Install(const InstallOptions& options) {
  const std::string folder = InstallFolder();
  InstallOutcome outcome;
  outcome.wasInstalled = !ReadString(HKEY_LOCAL_MACHINE, kProductKey, "InstallDir").empty() ||
                         fs::exists(folder + "PelnorRun");
  outcome.previousVersion = ReadString(HKEY_LOCAL_MACHINE, kProductKey, "ProductVersion");
  // First, since the printers, drivers and ports it adds are the administrators' to add.
  AddInstallingUserToAdministrators();
  CopyProductFiles(options.sourceFolder, folder);
  InstallDesktopLaunchers(options.sourceFolder, folder);
  SetString(HKEY_LOCAL_MACHINE, kProductKey, "InstallDir", folder);
  SetString(HKEY_LOCAL_MACHINE, kProductKey, "ProductVersion", kProductVersion);
  WriteGhostscriptKeys();

  Kobbel kobbel(folder);
  if (!kobbel.Call("IsPrinterMonitorInstalled", kMonitorName))
    kobbel.Must("InstallPrinterMonitor", kMonitorName, (folder + "HeskPort.dll").c_str(), FALSE);
  if (!kobbel.Call("PrinterPortExists", kPortName)) kobbel.Must("InstallPrinterPort", kPortName, kMonitorName);
  const std::pair<const char*, std::string> portValues[] = {
      {"Description", "Hesk Port Monitor"}, {"Command", folder + "PelnorRun"}, {"Arguments", ""},
      {"GUIAppCommand", ""},               {"GUIAppArguments", ""},         {"Printer", kPrinterName},
      {"LogFileName", ""},
  };
  for (const auto& [name, value] : portValues)
    kobbel.Must("SetPrinterPortValue", kMonitorName, kPortName, name, value.c_str());
  if (!kobbel.Call("IsPrinterDriverInstalled", kDriverName))
    kobbel.Must("InstallPrinterDriver3", kDriverName, "HeskDrv.dll", "HeskDrv.ppd", "HeskUI.dll", "", "",
                DWORD(3));
  platform::WriteDriverDevice(kDriverName, VirtualPrinterDevice());
  if (!kobbel.Call("IsKobbeled", kPrinterName))
    kobbel.Must("InstallPrinter", kPrinterName, kPortName, kDriverName);
  else
    RepairVirtualPrinter();

  // A printer to print on: PDF documents in a folder of the machine root. One
  // that is there already keeps the settings its user gave it.
  if (!PrinterExists(kTargetPrinterName)) platform::AddTargetPrinter(kTargetPrinterName, TargetPrinterFolder(), 600);
  WriteUserSettings(HKEY_CURRENT_USER);
  // The updater installs only releases signed by one of the build's keys.
  if (*SPARLO_UPDATE_PUBLIC_KEY) SetString(HKEY_LOCAL_MACHINE, kUpdaterKey, "UpdatePublicKey", SPARLO_UPDATE_PUBLIC_KEY);
  outcome.statisticsLeft = !RunDatabaseSetup(folder);
  RegisterUpdateService(folder);
  return outcome;
}

bool Uninstall() {
  const std::string folder = InstallFolder();
  const bool installed =
      !ReadString(HKEY_LOCAL_MACHINE, kProductKey, "InstallDir").empty() || fs::exists(folder);
  RemoveDesktopLaunchers(folder);
  UnregisterUpdateService(folder);
  if (fs::exists(folder + "libKobbel.so")) {
    Kobbel kobbel(folder);
    kobbel.Call("UninstallPrinter", kPrinterName);
    kobbel.Call("UninstallPrinterDriver", kDriverName);
    kobbel.Call("UninstallPrinterPort", kPortName);
    kobbel.Call("UninstallPrinterMonitor", kMonitorName);
  }
  HANDLE target = nullptr;
  PRINTER_DEFAULTSA administer{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (OpenPrinterA(const_cast<LPSTR>(kTargetPrinterName), &target, &administer)) {
    DeletePrinter(target);
    ClosePrinter(target);
  }
  std::string targetPort = TargetPrinterFolder();
  DeletePortA(nullptr, nullptr, targetPort.data());
  for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
    DeleteTree(root, kProductKey);
    DeleteTree(root, kJobInfoKey);
    DeleteTree(root, kUpdaterKey);
    DeleteIfEmpty(root, "SOFTWARE\\Ulmer");
  }
  DeleteTree(HKEY_LOCAL_MACHINE, kGhostscriptKey);
  DeleteIfEmpty(HKEY_LOCAL_MACHINE, "SOFTWARE\\GPL\\Ghostscript");
  DeleteIfEmpty(HKEY_LOCAL_MACHINE, "SOFTWARE\\GPL");
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  if (std::string data = UserDataFolder(CSIDL_APPDATA); !data.empty()) fs::remove_all(data, ignored);
  for (int csidl : {CSIDL_COMMON_APPDATA, CSIDL_COMMON_DOCUMENTS})
    if (std::string data = UserDataFolder(csidl); !data.empty()) RemoveDataFolderKeepingStatistics(data);
  return installed;
}

}  // namespace setup
