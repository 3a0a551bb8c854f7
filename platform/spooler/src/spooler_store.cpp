#include "spooler_store.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/spooler.h"
#include "print_service.h"
#include "spooler_device.h"
#include "spooler_error.h"
#include "spooler_registry.h"

namespace platform::spooler {

using namespace win;

const char* const kEnvironment = "Windows NT x86";

std::vector<std::string> KnownEnvironments() { return {kEnvironment, "Windows 4.0", "Windows x86", "Windows x64"}; }

bool EqualNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

void RequireLocal(const char* server) {
  if (server != nullptr && *server != '\0') Fail(ERROR_INVALID_NAME, "only this machine's spooler is here");
}

std::string EnvironmentOrDefault(const char* environment) {
  if (environment == nullptr || *environment == '\0') return kEnvironment;
  for (const auto& known : KnownEnvironments())
    if (EqualNoCase(known, environment)) return known;
  Fail(ERROR_INVALID_ENVIRONMENT);
}

std::string CheckedDatatype(const std::string& datatype) {
  if (datatype.empty()) return "RAW";
  for (const char* known : {"RAW", "TEXT", "RAW [FF appended]", "RAW [FF auto]", "NT EMF 1.003", "NT EMF 1.006",
                            "NT EMF 1.007", "NT EMF 1.008"})
    if (EqualNoCase(datatype, known)) return known;
  Fail(ERROR_INVALID_DATATYPE);
}

namespace {

PrinterRecord RecordOf(const print_service::Destination& d) {
  PrinterRecord p;
  p.name = d.name;
  p.port = d.deviceUri;
  p.driver = d.makeAndModel;
  p.comment = d.info;
  p.location = d.location;
  p.status = d.stopped ? PRINTER_STATUS_PAUSED : 0;
  p.printService = true;
  return p;
}

std::optional<PrinterRecord> LoadRegistryPrinter(const std::string& name) {
  auto key = Key::Open(PrinterKey(name));
  if (!key) return std::nullopt;
  PrinterRecord p;
  p.name = key->StringOr("Name", name);
  p.port = key->StringOr("Port");
  p.driver = key->StringOr("Printer Driver");
  p.processor = key->StringOr("Print Processor", "winprint");
  p.datatype = key->StringOr("Datatype", "RAW");
  p.comment = key->StringOr("Description");
  p.location = key->StringOr("Location");
  p.parameters = key->StringOr("Parameters");
  p.separatorFile = key->StringOr("Separator File");
  p.shareName = key->StringOr("Share Name");
  p.attributes = key->DwordOr("Attributes");
  p.priority = key->DwordOr("Priority", 1);
  p.defaultPriority = key->DwordOr("Default Priority");
  p.startTime = key->DwordOr("StartTime");
  p.untilTime = key->DwordOr("UntilTime");
  p.status = key->DwordOr("Status");
  if (auto devMode = key->Binary("Default DevMode")) p.devMode = *devMode;
  return p;
}

// The printer of a name; throws SpoolerError when only the print service
// could say, and cannot be asked (ERROR_NOT_READY: out of reach) or refuses.
std::optional<PrinterRecord> FindPrinter(const std::string& name) {
  if (!IsPrinterName(name)) return std::nullopt;
  if (auto printer = LoadRegistryPrinter(name)) return printer;
  // The queue that feeds the virtual printer prints nothing of its own.
  if (auto printer = print_service::Printer(name); printer && !printer->feedsVirtualPrinter) return RecordOf(*printer);
  return std::nullopt;
}

}  // namespace

std::optional<PrinterRecord> LoadPrinter(const std::string& name) {
  try {
    return FindPrinter(name);
  } catch (const SpoolerError& e) {
    if (e.code() != ERROR_NOT_READY) throw;
    return std::nullopt;
  }
}

PrintServiceListing ListPrintService() {
  PrintServiceListing listing;
  for (const auto& d : print_service::Printers()) {
    if (d.isDefault) listing.defaultPrinter = d.name;
    if (IsPrinterName(d.name) && !LoadRegistryPrinter(d.name)) listing.printers.push_back(RecordOf(d));
  }
  return listing;
}

PrinterRecord RequirePrinter(const std::string& name) {
  auto printer = FindPrinter(name);
  if (!printer) Fail(ERROR_INVALID_PRINTER_NAME);
  return *printer;
}

void RequireRegistryPrinter(const PrinterRecord& p) {
  if (p.printService) Fail(ERROR_ACCESS_DENIED, "the printer " + p.name + " is set up in the system's print service");
}

void SavePrinter(const PrinterRecord& p) {
  RequireRegistryPrinter(p);
  Key key = Key::Create(PrinterKey(p.name));
  key.SetString("Name", p.name);
  key.SetString("Port", p.port);
  key.SetString("Printer Driver", p.driver);
  key.SetString("Print Processor", p.processor);
  key.SetString("Datatype", p.datatype);
  key.SetString("Description", p.comment);
  key.SetString("Location", p.location);
  key.SetString("Parameters", p.parameters);
  key.SetString("Separator File", p.separatorFile);
  key.SetString("Share Name", p.shareName);
  key.SetDword("Attributes", p.attributes);
  key.SetDword("Priority", p.priority);
  key.SetDword("Default Priority", p.defaultPriority);
  key.SetDword("StartTime", p.startTime);
  key.SetDword("UntilTime", p.untilTime);
  key.SetDword("Status", p.status);
  if (p.devMode.empty())
    key.DeleteValue("Default DevMode");
  else
    key.SetBinary("Default DevMode", p.devMode.data(), p.devMode.size());
}

void RemovePrinter(const PrinterRecord& p) {
  RequireRegistryPrinter(p);
  Key::DeleteTree(PrinterKey(p.name));
}

std::vector<std::string> PrinterNames() {
  auto key = Key::Open(PrintersKey());
  if (!key) return {};
  std::vector<std::string> names;
  for (const auto& sub : key->SubKeys())
    if (auto p = LoadRegistryPrinter(sub)) names.push_back(p->name);
  return names;
}

std::string DriverRecord::KeyPath() const {
  return EnvironmentKey(environment) + "\\Drivers\\Version-" + std::to_string(version) + "\\" + name;
}

namespace {

DriverRecord ReadDriver(const Key& key, const std::string& name, const std::string& environment, DWORD version) {
  DriverRecord d;
  d.name = name;
  d.environment = environment;
  d.version = key.DwordOr("Version", version);
  d.driverPath = key.StringOr("Driver");
  d.dataFile = key.StringOr("Data File");
  d.configFile = key.StringOr("Configuration File");
  d.helpFile = key.StringOr("Help File");
  d.dependentFiles = key.MultiString("Dependent Files");
  d.monitor = key.StringOr("Monitor");
  d.defaultDatatype = key.StringOr("Datatype");
  return d;
}

}  // namespace

std::vector<DriverRecord> Drivers(const std::string& environment) {
  std::vector<DriverRecord> drivers;
  auto versions = Key::Open(EnvironmentKey(environment) + "\\Drivers");
  if (!versions) return drivers;
  for (const auto& versionKey : versions->SubKeys()) {
    if (versionKey.rfind("Version-", 0) != 0) continue;
    const DWORD version = static_cast<DWORD>(std::strtoul(versionKey.c_str() + 8, nullptr, 10));
    auto folder = Key::Open(EnvironmentKey(environment) + "\\Drivers\\" + versionKey);
    if (!folder) continue;
    for (const auto& name : folder->SubKeys())
      if (auto key = Key::Open(EnvironmentKey(environment) + "\\Drivers\\" + versionKey + "\\" + name))
        drivers.push_back(ReadDriver(*key, name, environment, version));
  }
  return drivers;
}

std::optional<DriverRecord> FindDriver(const std::string& name, const std::string& environment) {
  std::vector<std::string> environments;
  if (environment.empty())
    environments = KnownEnvironments();
  else
    environments = {environment};
  for (const auto& env : environments)
    for (auto& d : Drivers(env))
      if (EqualNoCase(d.name, name)) return d;
  return std::nullopt;
}

void SaveDriver(const DriverRecord& d) {
  Key key = Key::Create(d.KeyPath());
  key.SetString("Driver", d.driverPath);
  key.SetString("Data File", d.dataFile);
  key.SetString("Configuration File", d.configFile);
  key.SetString("Help File", d.helpFile);
  key.SetMultiString("Dependent Files", d.dependentFiles);
  key.SetString("Monitor", d.monitor);
  key.SetString("Datatype", d.defaultDatatype);
  key.SetDword("Version", d.version);
}

void RemoveDriver(const DriverRecord& d) { Key::DeleteTree(d.KeyPath()); }

std::vector<BYTE> DevModeBytes(const DEVMODEA& devMode) {
  const BYTE* p = reinterpret_cast<const BYTE*>(&devMode);
  return std::vector<BYTE>(p, p + sizeof(DEVMODEA));
}

DeviceDescription PrinterDevice(const PrinterRecord& printer) {
  if (printer.printService) return print_service::Device(printer.name);
  std::optional<DeviceDescription> device = ReadDevice(PrinterKey(printer.name) + "\\PrinterDriverData");
  if (!device) {
    if (auto driver = FindDriver(printer.driver)) device = ReadDevice(driver->KeyPath());
  }
  if (!device) device = GenericPdfDevice();
  DEVMODEA& dm = device->devMode;
  std::memset(dm.dmDeviceName, 0, sizeof(dm.dmDeviceName));
  std::memcpy(dm.dmDeviceName, printer.name.data(), std::min<std::size_t>(printer.name.size(), CCHDEVICENAME - 1));
  DEVMODEA stored;
  if (!printer.devMode.empty() && ReadDevMode(printer.devMode.data(), printer.devMode.size(), stored))
    MergeDevMode(dm, stored);
  return *device;
}

std::vector<MonitorRecord> Monitors() {
  std::vector<MonitorRecord> monitors{{kLocalPortMonitor, ""}};
  if (auto key = Key::Open(MonitorsKey())) {
    for (const auto& name : key->SubKeys()) {
      if (EqualNoCase(name, kLocalPortMonitor)) continue;
      if (auto m = Key::Open(MonitorKey(name))) monitors.push_back({name, m->StringOr("Driver")});
    }
  }
  return monitors;
}

std::optional<MonitorRecord> FindMonitor(const std::string& name) {
  for (auto& m : Monitors())
    if (EqualNoCase(m.name, name)) return m;
  return std::nullopt;
}

}  // namespace platform::spooler

namespace platform {

bool FeedsVirtualPrinter(const std::string& printerName) {
  return spooler::Guard<bool>(false, [&] {
    if (!IsPrinterName(printerName) || spooler::LoadRegistryPrinter(printerName)) return false;
    const auto printer = print_service::Printer(printerName);
    return printer.has_value() && printer->feedsVirtualPrinter;
  });
}

}  // namespace platform
