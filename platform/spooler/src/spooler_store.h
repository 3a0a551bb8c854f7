// Printers, drivers and monitors as the registry keeps them, at Windows' keys
// and value names below HKLM\SYSTEM\CurrentControlSet\Control\Print.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi_device.h"
#include "platform/types.h"

namespace platform::spooler {

// This machine's environment, and the others a driver may be added for.
extern const char* const kEnvironment;
// environment null or empty gives kEnvironment; an unknown one throws
// ERROR_INVALID_ENVIRONMENT.
std::string EnvironmentOrDefault(const char* environment);
std::vector<std::string> KnownEnvironments();

bool EqualNoCase(const std::string& a, const std::string& b);
// The calls' server name: null or empty (this machine), else ERROR_INVALID_NAME.
void RequireLocal(const char* server);
// A caller's string, null as empty.
inline std::string Text(const char* s) { return s != nullptr ? s : ""; }
// A data type the print processor knows, in its own spelling; empty gives
// "RAW"; an unknown one throws ERROR_INVALID_DATATYPE.
std::string CheckedDatatype(const std::string& datatype);

struct PrinterRecord {
  std::string name;
  std::string port;
  std::string driver;
  std::string processor = "winprint";
  std::string datatype = "RAW";
  std::string comment;
  std::string location;
  std::string parameters;
  std::string separatorFile;
  std::string shareName;
  win::DWORD attributes = 0;
  win::DWORD priority = 1;
  win::DWORD defaultPriority = 0;
  win::DWORD startTime = 0;
  win::DWORD untilTime = 0;
  win::DWORD status = 0;
  std::vector<win::BYTE> devMode;  // the stored settings; empty: the driver's
  // A printer of the system's print service, not of the registry: it is set
  // up there and prints there.
  bool printService = false;
};

// The registry's printer of a name, else the print service's
// (case-insensitive); none when only the print service could say and it
// cannot be reached.
std::optional<PrinterRecord> LoadPrinter(const std::string& name);
// ERROR_INVALID_PRINTER_NAME, or the print service's failure when only it
// could say (ERROR_NOT_READY: it cannot be reached).
PrinterRecord RequirePrinter(const std::string& name);
// The registry's printers only: the print service's are changed there
// (ERROR_ACCESS_DENIED).
void RequireRegistryPrinter(const PrinterRecord& printer);
void SavePrinter(const PrinterRecord& printer);
void RemovePrinter(const PrinterRecord& printer);
std::vector<std::string> PrinterNames();  // the registry's
// The print service's printers whose names no registry printer has, and its
// default printer (empty when it has none), from one look at it.
struct PrintServiceListing {
  std::vector<PrinterRecord> printers;
  std::string defaultPrinter;
};
PrintServiceListing ListPrintService();

struct DriverRecord {
  std::string name;
  std::string environment;
  win::DWORD version = 3;
  std::string driverPath;
  std::string dataFile;
  std::string configFile;
  std::string helpFile;
  std::vector<std::string> dependentFiles;
  std::string monitor;
  std::string defaultDatatype;
  std::string KeyPath() const;
};
// In `environment`, or (empty) in this machine's first and then any other.
std::optional<DriverRecord> FindDriver(const std::string& name, const std::string& environment = {});
std::vector<DriverRecord> Drivers(const std::string& environment);
void SaveDriver(const DriverRecord& driver);
void RemoveDriver(const DriverRecord& driver);

// The printer's device (its own description, else its driver's, else the
// generic PDF device) with devMode set to the printer's default settings.
DeviceDescription PrinterDevice(const PrinterRecord& printer);
std::vector<win::BYTE> DevModeBytes(const win::DEVMODEA& devMode);

struct MonitorRecord {
  std::string name;
  std::string library;  // empty for the built-in folder-port monitor
};
std::vector<MonitorRecord> Monitors();  // the built-in one first
std::optional<MonitorRecord> FindMonitor(const std::string& name);

}  // namespace platform::spooler
