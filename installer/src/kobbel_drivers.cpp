// Printer drivers: their folder, adding them at level 2 or 3 and removing them.
#include <string>

#include "kobbel/kobbel.h"
#include "kobbel_error.h"
#include "platform/errors.h"
#include "platform/spooler.h"
#include "spooler_listing.h"

using namespace win;

namespace {

constexpr std::size_t kMaxDependentFiles = 4093;

std::string Text(const char* text) { return text ? text : ""; }

const char* EnvironmentOfVersion(DWORD version) {
  switch (version) {
    case 0:
      return "Windows 4.0";
    case 2:
    case 3:
      return "Windows NT x86";
    default:
      return "Windows x86";
  }
}

// "a.dll;b.dll" as the spooler's list: "a.dll\0b.dll\0\0". False when the
// list is too long.
bool DependentFileList(const char* files, std::string& list) {
  list = Text(files);
  if (list.size() > kMaxDependentFiles) {
    SetLastErrorCode(ERROR_INVALID_PARAMETER);
    return false;
  }
  for (char& c : list)
    if (c == ';') c = '\0';
  list.append(2, '\0');
  return true;
}

// A level-3 record whose strings live in this object.
struct Driver3 {
  std::string name, driverFile, dataFile, configFile, dependentFiles, helpFile, environment;
  DRIVER_INFO_3A Info(DWORD version) {
    return DRIVER_INFO_3A{version,           name.data(),     environment.data(),    driverFile.data(), dataFile.data(),
                          configFile.data(), helpFile.data(), dependentFiles.data(), nullptr,           nullptr};
  }
};

bool AddDriver3(const char* driverName, const char* driverFile, const char* dataFile, const char* configFile,
                const char* dependentFiles, const char* helpFile, DWORD version, const char* environment,
                const DWORD* copyFlags) {
  Driver3 d{Text(driverName), Text(driverFile), Text(dataFile), Text(configFile), {},
            Text(helpFile),   Text(environment)};
  if (!DependentFileList(dependentFiles, d.dependentFiles)) return false;
  DRIVER_INFO_3A info = d.Info(version);
  if (environment == nullptr) info.pEnvironment = nullptr;
  const BOOL added = copyFlags != nullptr ? AddPrinterDriverExA(nullptr, 3, reinterpret_cast<LPBYTE>(&info), *copyFlags)
                                          : AddPrinterDriverA(nullptr, 3, reinterpret_cast<LPBYTE>(&info));
  return added || RecordWindowsError();
}

}  // namespace

extern "C" {

BOOL IsPrinterDriverInstalled(const char* driverName) {
  return KobbelExport([&] { return FindSpoolerObject(SpoolerObject::Driver, driverName, false); });
}

BOOL GetPrinterDriverInstallDirectory(char* buffer, DWORD bufferSize) {
  return KobbelExport([&] {
    DWORD needed = 0;
    return GetPrinterDriverDirectoryA(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(buffer), bufferSize, &needed) ||
           RecordWindowsError();
  });
}

BOOL InstallPrinterDriver(DWORD version, const char* driverName, const char* driverFile, const char* dataFile,
                          const char* configFile) {
  return KobbelExport([&] {
    std::string name = Text(driverName), driver = Text(driverFile), data = Text(dataFile), config = Text(configFile);
    DRIVER_INFO_2A info{version, name.data(), nullptr, driver.data(), data.data(), config.data()};
    return AddPrinterDriverA(nullptr, 2, reinterpret_cast<LPBYTE>(&info)) || RecordWindowsError();
  });
}

BOOL InstallPrinterDriver3(const char* driverName, const char* driverFile, const char* dataFile, const char* configFile,
                           const char* dependentFiles, const char* helpFile, DWORD version) {
  return KobbelExport([&] {
    return AddDriver3(driverName, driverFile, dataFile, configFile, dependentFiles, helpFile, version,
                      EnvironmentOfVersion(version), nullptr);
  });
}

BOOL UninstallPrinterDriver(const char* driverName) {
  return KobbelExport([&] { return !FindSpoolerObject(SpoolerObject::Driver, driverName, true); });
}

BOOL InstallPrinterDriver3Ex(const char* driverName, const char* driverFile, const char* dataFile,
                             const char* configFile, const char* dependentFiles, const char* helpFile, DWORD version,
                             const char* environment, BOOL copyNewFiles) {
  return KobbelExport([&] {
    const DWORD flags = copyNewFiles ? APD_COPY_NEW_FILES : 0;
    return AddDriver3(driverName, driverFile, dataFile, configFile, dependentFiles, helpFile, version, environment,
                      &flags);
  });
}

BOOL UninstallPrinterDriverEx(const char* driverName, DWORD version, const char* environment, BOOL deleteFiles) {
  return KobbelExport([&] {
    std::string name = Text(driverName), env = Text(environment);
    const DWORD flags = deleteFiles ? DPD_DELETE_UNUSED_FILES | DPD_DELETE_SPECIFIC_VERSION | DPD_DELETE_ALL_FILES
                                    : DPD_DELETE_SPECIFIC_VERSION;
    return DeletePrinterDriverExA(nullptr, environment ? env.data() : nullptr, name.data(), flags, version) ||
           RecordWindowsError();
  });
}

}  // extern "C"
