// Monitors, ports and the values of a monitor's port keys.
#include <cstdio>
#include <cstring>
#include <string>

#include "kobbel/kobbel.h"
#include "kobbel_error.h"
#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "spooler_listing.h"

using namespace win;

namespace {

constexpr std::size_t kPortKeySize = 260;

// "SYSTEM\CurrentControlSet\Control\Print\Monitors\<monitor>\Ports\<port>";
// false (ERROR_INVALID_NAME) for a port name the monitor could not list or a
// name that would lead to another key, (ERROR_BUFFER_OVERFLOW) when it does
// not fit the key buffer.
bool PortKeyPath(const char* monitorName, const char* portName, std::string& path) {
  if (portName == nullptr || !platform::IsMonitorPortName(portName) || monitorName == nullptr || *monitorName == '\0' ||
      std::strchr(monitorName, '\\') != nullptr) {
    SetLastErrorCode(ERROR_INVALID_NAME);
    return false;
  }
  char buffer[kPortKeySize];
  const int length =
      std::snprintf(buffer, sizeof buffer, "SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\%s\\Ports\\%s",
                    monitorName ? monitorName : "", portName ? portName : "");
  if (length < 0 || static_cast<std::size_t>(length) >= sizeof buffer) {
    SetLastErrorCode(ERROR_BUFFER_OVERFLOW);
    return false;
  }
  path = buffer;
  return true;
}

// A registry result: recorded when it is a failure.
bool Registry(LONG result) {
  if (result == ERROR_SUCCESS) return true;
  SetLastErrorCode(static_cast<DWORD>(result));
  return false;
}

}  // namespace

extern "C" {

BOOL IsPrinterMonitorInstalled(const char* monitorName) {
  return KobbelExport([&] { return FindSpoolerObject(SpoolerObject::Monitor, monitorName, false); });
}

BOOL InstallPrinterMonitor(const char* monitorName, const char* libraryFileName, BOOL useEnvironment) {
  return KobbelExport([&] {
    std::string name = monitorName ? monitorName : "", library = libraryFileName ? libraryFileName : "",
                environment = "Windows 4.0";
    MONITOR_INFO_2A info{name.data(), useEnvironment ? environment.data() : nullptr, library.data()};
    return AddMonitorA(nullptr, 2, reinterpret_cast<LPBYTE>(&info)) || RecordWindowsError();
  });
}

BOOL UninstallPrinterMonitor(const char* monitorName) {
  return KobbelExport([&] { return !FindSpoolerObject(SpoolerObject::Monitor, monitorName, true); });
}

BOOL PrinterPortExists(const char* portName) {
  return KobbelExport([&] { return FindSpoolerObject(SpoolerObject::Port, portName, false); });
}

BOOL GetAvailablePrinterPortName(const char* prefix, char* buffer, DWORD bufferSize, DWORD highestNumber) {
  return KobbelExport([&] {
    if (buffer == nullptr) return false;
    for (DWORD n = 1; n <= highestNumber; ++n) {
      const std::string name = std::string(prefix ? prefix : "") + std::to_string(n) + ":";
      if (name.size() >= bufferSize) continue;
      if (FindSpoolerObject(SpoolerObject::Port, name.c_str(), false)) continue;
      std::memcpy(buffer, name.c_str(), name.size() + 1);
      SetLastErrorCode(0);  // an empty port list is no failure here
      return true;
    }
    return false;
  });
}

BOOL InstallPrinterPort(const char* portName, const char* monitorName) {
  return KobbelExport([&] {
    std::string path;
    if (!PortKeyPath(monitorName, portName, path)) return false;
    HKEY key = nullptr;
    if (!Registry(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr)))
      return false;
    RegCloseKey(key);
    return true;
  });
}

BOOL UninstallPrinterPort(const char* portName) {
  return KobbelExport([&] { return !FindSpoolerObject(SpoolerObject::Port, portName, true); });
}

BOOL GetPrinterPortValue(const char* monitorName, const char* portName, const char* valueName, char* buffer,
                         DWORD bufferSize) {
  return KobbelExport([&] {
    std::string path;
    if (buffer == nullptr) {
      SetLastErrorCode(ERROR_INVALID_PARAMETER);
      return false;
    }
    if (!PortKeyPath(monitorName, portName, path)) return false;
    HKEY key = nullptr;
    if (!Registry(RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key))) return false;
    DWORD size = bufferSize;
    const LONG result = RegQueryValueExA(key, valueName, nullptr, nullptr, reinterpret_cast<LPBYTE>(buffer), &size);
    RegCloseKey(key);
    return Registry(result);
  });
}

BOOL SetPrinterPortValue(const char* monitorName, const char* portName, const char* valueName, const char* text) {
  return KobbelExport([&] {
    std::string path;
    if (!PortKeyPath(monitorName, portName, path)) return false;
    HKEY key = nullptr;
    if (!Registry(RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_SET_VALUE, &key))) return false;
    const char* value = text ? text : "";
    const LONG result = RegSetValueExA(key, valueName, 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(value),
                                       static_cast<DWORD>(std::strlen(value) + 1));
    RegCloseKey(key);
    return Registry(result);
  });
}

}  // extern "C"
