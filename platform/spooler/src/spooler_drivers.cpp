// Printer drivers: their registry records per environment and version, their
// folder, and the device description a driver (or one printer) keeps.
#include <cstring>
#include <filesystem>

#include "platform/machine_root.h"
#include "platform/spooler.h"
#include "spooler_device.h"
#include "spooler_access.h"
#include "spooler_error.h"
#include "spooler_handle.h"
#include "spooler_pack.h"
#include "spooler_registry.h"
#include "spooler_store.h"

namespace platform::spooler {

using namespace win;

namespace {

namespace fs = std::filesystem;

// Maps the environment case-insensitively to a subfolder: "Windows 4.0" to win40, "Windows x64" to
// x64, and any other name to w32x86. It creates the folder on every call, so callers such as
// GetPrinterDriverDirectoryA always get a folder that exists.
std::string DriverFolder(const std::string& environment) {
  const char* sub = EqualNoCase(environment, "Windows 4.0") ? "win40"
                    : EqualNoCase(environment, "Windows x64") ? "x64"
                                                               : "w32x86";
  std::string folder = RootPath(std::string("Windows/System32/spool/drivers/") + sub);
  MakeFolders(folder);
  return folder;
}

// Reads a list of zero-terminated strings that ends with an empty one. For example,
// "a.dll\0b.hlp\0\0" gives {"a.dll", "b.hlp"}. A null list, or one that starts with its
// terminating empty entry, gives no entries.
std::vector<std::string> SplitList(LPCSTR list) {
  std::vector<std::string> entries;
  if (list == nullptr) return entries;
  // Zero-separated entries, ended by an empty one.
  for (const char* p = list; *p != '\0'; p += std::strlen(p) + 1) entries.emplace_back(p);
  return entries;
}

// APD_COPY_*: files named by a path outside the driver folder come in.
void CopyDriverFiles(const DriverRecord& d, DWORD flags) {
  // With neither copy flag set, the files stay where they are and the record keeps naming them
  // there.
  if (!(flags & (APD_COPY_NEW_FILES | APD_COPY_ALL_FILES))) return;
  const fs::path folder = DriverFolder(d.environment);
  std::vector<std::string> files{d.driverPath, d.dataFile, d.configFile, d.helpFile};
  files.insert(files.end(), d.dependentFiles.begin(), d.dependentFiles.end());
  for (const auto& file : files) {
    std::error_code ec;
    fs::path source(file);
    // A file is skipped if its name is empty, if it is missing or not a regular file (the error is
    // swallowed), or if it already lies in the driver folder, so it is never copied onto itself.
    if (file.empty() || !fs::is_regular_file(source, ec) || source.parent_path() == folder) continue;
    fs::path target = folder / source.filename();
    // Under APD_COPY_NEW_FILES, a file is copied only if the folder has no file of that name yet
    // or the source was written later than it.
    const bool newer = !fs::exists(target, ec) || fs::last_write_time(source, ec) > fs::last_write_time(target, ec);
    if ((flags & APD_COPY_ALL_FILES) || newer) {
      fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
      // A failed copy stops at this file: files already copied stay in the folder, and the caller
      // saves no record.
      if (ec) Fail(ERROR_ACCESS_DENIED, "cannot copy " + file + ": " + ec.message());
    }
  }
}

// Must run after RemoveDriver; otherwise the removed record would still be listed and would mark
// each of its own files as used. A file counts as used if any driver of any environment names a
// file with the same file name, whatever its folder. Removal goes by file name in this
// environment's folder, and failures are ignored.
void RemoveUnusedFiles(const DriverRecord& gone) {
  std::vector<std::string> files{gone.driverPath, gone.dataFile, gone.configFile, gone.helpFile};
  files.insert(files.end(), gone.dependentFiles.begin(), gone.dependentFiles.end());
  auto used = [&](const std::string& file) {
    for (const auto& env : KnownEnvironments())
      for (const auto& d : Drivers(env)) {
        std::vector<std::string> theirs{d.driverPath, d.dataFile, d.configFile, d.helpFile};
        theirs.insert(theirs.end(), d.dependentFiles.begin(), d.dependentFiles.end());
        for (const auto& f : theirs)
          if (fs::path(f).filename() == fs::path(file).filename()) return true;
      }
    return false;
  };
  const fs::path folder = DriverFolder(gone.environment);
  for (const auto& file : files) {
    if (file.empty() || used(file)) continue;
    std::error_code ec;
    fs::remove(folder / fs::path(file).filename(), ec);
  }
}

// Fills the caller's buffer through Pack, with one filler per level. Any level other than 1, 2 or
// 3 fails with ERROR_INVALID_LEVEL.
BOOL PackDrivers(DWORD level, const std::vector<DriverRecord>& drivers, LPBYTE buffer, DWORD size, LPDWORD needed,
                 LPDWORD returned) {
  auto fill2 = [](Packer& p, DRIVER_INFO_2A& r, const DriverRecord& d) {
    r.cVersion = d.version;
    r.pName = p.String(d.name);
    r.pEnvironment = p.String(d.environment);
    r.pDriverPath = p.String(d.driverPath);
    r.pDataFile = p.String(d.dataFile);
    r.pConfigFile = p.String(d.configFile);
  };
  switch (level) {
    case 1:
      return Pack<DRIVER_INFO_1A>(buffer, size, needed, returned, drivers,
                                  [](Packer& p, DRIVER_INFO_1A& r, const DriverRecord& d) { r.pName = p.String(d.name); });
    case 2: return Pack<DRIVER_INFO_2A>(buffer, size, needed, returned, drivers, fill2);
    case 3:
      return Pack<DRIVER_INFO_3A>(buffer, size, needed, returned, drivers,
                                  [&](Packer& p, DRIVER_INFO_3A& r, const DriverRecord& d) {
                                    // DRIVER_INFO_3A begins with the fields of DRIVER_INFO_2A, so
                                    // the level 2 filler writes its first part.
                                    fill2(p, reinterpret_cast<DRIVER_INFO_2A&>(r), d);
                                    r.pHelpFile = p.String(d.helpFile);
                                    std::string list;
                                    // The dependent files go out as one block of zero-terminated
                                    // names plus a final zero. For example, {"a", "b"} becomes
                                    // "a\0b\0\0", and no files becomes a single zero byte, which
                                    // SplitList reads back as an empty list.
                                    for (const auto& f : d.dependentFiles) list += f + '\0';
                                    list += '\0';
                                    r.pDependentFiles = p.Block(list);
                                    r.pMonitorName = p.String(d.monitor);
                                    r.pDefaultDataType = p.String(d.defaultDatatype);
                                  });
    default: Fail(ERROR_INVALID_LEVEL);
  }
}

}  // namespace
}  // namespace platform::spooler

namespace win {

using namespace platform::spooler;

// Checks run in this order: the local machine, administrator rights, level 2 or 3, the info
// pointer, and then the required fields. Only the name must be non-empty; the three file paths
// need only be non-null. A null environment takes the default.
BOOL AddPrinterDriverExA(LPSTR name, DWORD level, LPBYTE info, DWORD copyFlags) {
  return Guard<BOOL>(FALSE, [&] {
    RequireLocal(name);
    RequireMachineAdministrator();
    if (level != 2 && level != 3) Fail(ERROR_INVALID_LEVEL);
    if (info == nullptr) Fail(ERROR_INVALID_PARAMETER);
    // Level 3 begins with the fields of level 2.
    const auto& r = *reinterpret_cast<const DRIVER_INFO_2A*>(info);
    if (r.pName == nullptr || *r.pName == '\0' || r.pDriverPath == nullptr || r.pDataFile == nullptr ||
        r.pConfigFile == nullptr)
      Fail(ERROR_INVALID_PARAMETER, "a driver needs its name, driver, data and configuration files");
    DriverRecord d;
    d.name = r.pName;
    d.environment = EnvironmentOrDefault(r.pEnvironment);
    d.version = r.cVersion;
    d.driverPath = r.pDriverPath;
    d.dataFile = r.pDataFile;
    d.configFile = r.pConfigFile;
    if (level == 3) {
      const auto& r3 = *reinterpret_cast<const DRIVER_INFO_3A*>(info);
      d.helpFile = Text(r3.pHelpFile);
      d.dependentFiles = SplitList(r3.pDependentFiles);
      d.monitor = Text(r3.pMonitorName);
      d.defaultDatatype = Text(r3.pDefaultDataType);
    }
    // Files are copied before the record is saved, so a failed copy throws out of Guard and no
    // record names files that did not arrive.
    CopyDriverFiles(d, copyFlags);
    SaveDriver(d);  // an installed driver of the same name and version is replaced
    return TRUE;
  });
}

BOOL AddPrinterDriverA(LPSTR name, DWORD level, LPBYTE info) {
  // The plain call copies only files that are new or newer than those in the driver folder.
  return AddPrinterDriverExA(name, level, info, APD_COPY_NEW_FILES);
}

BOOL DeletePrinterDriverExA(LPSTR name, LPSTR environment, LPSTR driverName, DWORD deleteFlags, DWORD versionFlag) {
  return Guard<BOOL>(FALSE, [&] {
    RequireLocal(name);
    RequireMachineAdministrator();
    const std::string env = EnvironmentOrDefault(environment);
    std::vector<DriverRecord> doomed;
    // Matches names case-insensitively in one environment. Every version matches unless
    // DPD_DELETE_SPECIFIC_VERSION is set, in which case only the version equal to versionFlag
    // does.
    for (auto& d : Drivers(env))
      if (EqualNoCase(d.name, Text(driverName)) &&
          (!(deleteFlags & DPD_DELETE_SPECIFIC_VERSION) || d.version == versionFlag))
        doomed.push_back(d);
    if (doomed.empty()) Fail(ERROR_UNKNOWN_PRINTER_DRIVER);
    // The whole deletion is refused if any printer uses the driver name, whatever the version.
    // This is checked before anything is removed, so a refusal leaves every version in place. A
    // printer whose record cannot be loaded is skipped.
    for (const auto& printer : PrinterNames())
      if (auto p = LoadPrinter(printer); p && EqualNoCase(p->driver, doomed.front().name))
        Fail(ERROR_PRINTER_DRIVER_IN_USE);
    for (const auto& d : doomed) {
      RemoveDriver(d);
      if (deleteFlags & (DPD_DELETE_UNUSED_FILES | DPD_DELETE_ALL_FILES)) RemoveUnusedFiles(d);
    }
    return TRUE;
  });
}

BOOL DeletePrinterDriverA(LPSTR name, LPSTR environment, LPSTR driverName) {
  // With no flags, every version in the environment is removed and the driver's files stay in the
  // folder.
  return DeletePrinterDriverExA(name, environment, driverName, 0, 0);
}

BOOL EnumPrinterDriversA(LPSTR name, LPSTR environment, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
                         LPDWORD returned) {
  // The counts are zeroed before Guard so that even a failed call reports zero.
  if (needed != nullptr) *needed = 0;
  if (returned != nullptr) *returned = 0;
  return Guard<BOOL>(FALSE, [&] {
    RequireLocal(name);
    std::vector<DriverRecord> drivers;
    // "all", in any case, gathers the drivers of every known environment in turn. Any other value,
    // including null, names one environment through EnvironmentOrDefault.
    if (environment != nullptr && EqualNoCase(environment, "all")) {
      for (const auto& env : KnownEnvironments())
        for (auto& d : Drivers(env)) drivers.push_back(d);
    } else {
      drivers = Drivers(EnvironmentOrDefault(environment));
    }
    return PackDrivers(level, drivers, buffer, size, needed, returned);
  });
}

BOOL GetPrinterDriverA(HANDLE printer, LPSTR environment, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
  if (needed != nullptr) *needed = 0;
  return Guard<BOOL>(FALSE, [&] {
    const PrinterRecord p = RequirePrinter(PrinterOf(printer).printer);
    // Tries the requested environment first, then falls back to FindDriver with no environment.
    // Only if both find nothing does it fail with ERROR_UNKNOWN_PRINTER_DRIVER.
    auto d = FindDriver(p.driver, EnvironmentOrDefault(environment));
    if (!d) d = FindDriver(p.driver);
    if (!d) Fail(ERROR_UNKNOWN_PRINTER_DRIVER);
    return PackDrivers(level, {*d}, buffer, size, needed, nullptr);
  });
}

BOOL GetPrinterDriverDirectoryA(LPSTR name, LPSTR environment, DWORD level, LPBYTE buffer, DWORD size,
                                LPDWORD needed) {
  if (needed != nullptr) *needed = 0;
  return Guard<BOOL>(FALSE, [&] {
    RequireLocal(name);
    if (level != 1) Fail(ERROR_INVALID_LEVEL);
    const std::string folder = DriverFolder(EnvironmentOrDefault(environment));
    // The size includes the terminating zero, so a folder path of 40 characters needs 41 bytes.
    const DWORD need = static_cast<DWORD>(folder.size() + 1);
    // needed is set before the size check, so a caller passing size 0 learns the size and gets
    // ERROR_INSUFFICIENT_BUFFER.
    if (needed != nullptr) *needed = need;
    if (buffer == nullptr || size < need) Fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(buffer, folder.c_str(), need);
    return TRUE;
  });
}

}  // namespace win

namespace platform {

// Returns false only when the driver is not installed. An installed driver with no stored
// description yields GenericPdfDevice and still returns true.
bool ReadDriverDevice(const std::string& driverName, DeviceDescription& device) {
  auto driver = spooler::FindDriver(driverName);
  if (!driver) return false;
  device = spooler::ReadDevice(driver->KeyPath()).value_or(GenericPdfDevice());
  return true;
}

void WriteDriverDevice(const std::string& driverName, const DeviceDescription& device) {
  auto driver = spooler::FindDriver(driverName);
  // Unlike the exported calls, this throws std::runtime_error rather than setting a last error.
  if (!driver) throw std::runtime_error("the driver " + driverName + " is not installed");
  spooler::WriteDevice(driver->KeyPath(), device);
}

}  // namespace platform
