// Printers: handles, the printer records of levels 1, 2, 4 and 5, adding,
// changing and removing printers, the default printer and DocumentProperties.
#include <cstring>
#include <optional>

#include "platform/msgbox.h"
#include "platform/spooler.h"
#include "spooler_access.h"
#include "spooler_error.h"
#include "spooler_handle.h"
#include "spooler_jobs.h"
#include "spooler_monitor_host.h"
#include "spooler_pack.h"
#include "spooler_registry.h"
#include "spooler_store.h"

namespace platform::spooler {

using namespace win;

namespace {

// HKCU subkey whose "Device" value holds the user's chosen default printer. ChosenDefaultPrinter
// reads it, SetDefaultPrinterA writes it and DeletePrinter removes it.
constexpr const char* kWindowsKey = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows";

void RequireAdminister(const PrinterHandle& h) {
  // Fail does not return (PackPrinters' default case relies on this), so a handle opened without
  // administer access stops here before anything changes.
  if ((h.access & PRINTER_ACCESS_ADMINISTER) == 0) Fail(ERROR_ACCESS_DENIED);
}

// The name in HKCU's "Device" value ("name,winspool,port"); nullopt without one.
std::optional<std::string> ChosenDefaultPrinter() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kWindowsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
  char value[512] = {};
  // The size is one less than the buffer, so the zeroed last byte stays a terminator even when the
  // stored string has none.
  DWORD size = sizeof(value) - 1, type = 0;
  LONG result = RegQueryValueExA(key, "Device", nullptr, &type, reinterpret_cast<LPBYTE>(value), &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::nullopt;
  std::string device(value);
  // Keeps the text before the first comma: "Office,winspool,LPT1:" gives "Office". A value without
  // a comma comes back whole, because find returns npos.
  return device.substr(0, device.find(','));
}

// The user's chosen default printer; without a choice, the print service's
// default; else empty.
std::string DefaultPrinterName() {
  if (auto chosen = ChosenDefaultPrinter()) return *chosen;
  return ListPrintService().defaultPrinter;
}

// The default printer as far as `printer` is concerned: a registry printer
// is the default only by the user's choice, as no printer of the print
// service has its name; so only a print service's printer asks the print
// service.
std::string DefaultPrinterNameFor(const PrinterRecord& printer) {
  if (auto chosen = ChosenDefaultPrinter()) return *chosen;
  return printer.printService ? ListPrintService().defaultPrinter : std::string();
}

DWORD ShownAttributes(const PrinterRecord& p, const std::string& defaultPrinter) {
  // Every printer shows as local, and the DEFAULT bit is computed on each call rather than stored.
  // This is why SetPrinterA and AddPrinterA strip both bits from the caller's attributes.
  return p.attributes | PRINTER_ATTRIBUTE_LOCAL | (EqualNoCase(defaultPrinter, p.name) ? PRINTER_ATTRIBUTE_DEFAULT : 0);
}

// The port must be one a monitor offers; a folder port is taken on.
void RequirePort(const std::string& port) {
  // An empty port is refused before any monitor is asked.
  if (port.empty()) Fail(ERROR_UNKNOWN_PORT);
  if (IsFolderPort(port)) {
    RegisterFolderPort(port);
    return;
  }
  // The result is not used; the call serves only as the check against the monitors' ports.
  MonitorOfPort(port);
}

void RequireDriver(const std::string& driver) {
  if (driver.empty() || !FindDriver(driver)) Fail(ERROR_UNKNOWN_PRINTER_DRIVER);
}

// A DEVMODE from a caller, merged over the printer's device defaults.
std::vector<BYTE> MergedDevMode(const PrinterRecord& printer, const DEVMODEA* input) {
  // Starts from the printer's device defaults, so fields the caller leaves out keep those values.
  // With a null input the result is just the defaults.
  DEVMODEA merged = PrinterDevice(printer).devMode;
  if (input != nullptr) {
    DEVMODEA in;
    // Reads as many bytes as the caller's own dmSize states. A false return fails the call as an
    // invalid parameter.
    if (!ReadDevMode(input, input->dmSize, in)) Fail(ERROR_INVALID_PARAMETER, "the DEVMODE is malformed");
    MergeDevMode(merged, in);
  }
  return DevModeBytes(merged);
}

// A printer's record and its default settings (empty when the print service
// cannot tell them).
struct PrinterWithSettings {
  PrinterRecord printer;
  std::vector<BYTE> devMode;
};

std::vector<PrinterWithSettings> WithSettings(const std::vector<PrinterRecord>& printers) {
  std::vector<PrinterWithSettings> out;
  for (const auto& printer : printers) {
    PrinterWithSettings item{printer, {}};
    // A print service printer that cannot give its settings is still listed, with empty settings.
    // For a registry printer the same error propagates and fails the whole listing.
    try {
      item.devMode = DevModeBytes(PrinterDevice(printer).devMode);
    } catch (const SpoolerError&) {
      if (!printer.printService) throw;
    }
    out.push_back(std::move(item));
  }
  return out;
}

// Every string field goes through p.String, even when empty. This lets the counting pass and the
// writing pass reserve identical sizes for the same item.
void FillInfo2(Packer& p, PRINTER_INFO_2A& r, const PrinterWithSettings& item, const std::string& defaultPrinter) {
  const PrinterRecord& printer = item.printer;
  r.pServerName = nullptr;
  r.pPrinterName = p.String(printer.name);
  r.pShareName = p.String(printer.shareName);
  r.pPortName = p.String(printer.port);
  r.pDriverName = p.String(printer.driver);
  r.pComment = p.String(printer.comment);
  r.pLocation = p.String(printer.location);
  // Only non-empty settings take room after the records. Empty settings give a null pDevMode and
  // add nothing to the size needed.
  r.pDevMode = item.devMode.empty() ? nullptr : p.DevMode(item.devMode);
  r.pSepFile = p.String(printer.separatorFile);
  r.pPrintProcessor = p.String(printer.processor);
  r.pDatatype = p.String(printer.datatype);
  r.pParameters = p.String(printer.parameters);
  r.Attributes = ShownAttributes(printer, defaultPrinter);
  r.Priority = printer.priority;
  r.DefaultPriority = printer.defaultPriority;
  r.StartTime = printer.startTime;
  r.UntilTime = printer.untilTime;
  r.Status = printer.status;
  // ListJobs runs on both passes. cJobs is a plain number inside the record, so its value does not
  // change the size needed.
  r.cJobs = static_cast<DWORD>(ListJobs(printer.name).size());
}

// Chooses the record layout by level and packs through Pack's counting and writing passes. Levels
// other than 1, 2, 4 and 5 fail with ERROR_INVALID_LEVEL.
BOOL PackPrinters(DWORD level, const std::vector<PrinterRecord>& printers, const std::string& defaultPrinter,
                  LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned) {
  switch (level) {
    case 1:
      return Pack<PRINTER_INFO_1A>(buffer, size, needed, returned, printers,
                                   [](Packer& p, PRINTER_INFO_1A& r, const PrinterRecord& printer) {
                                     r.Flags = PRINTER_ENUM_ICON8;
                                     // Joins name, driver and location with commas: "Office",
                                     // "Generic" and "Hall" give "Office,Generic,Hall".
                                     r.pDescription =
                                         p.String(printer.name + "," + printer.driver + "," + printer.location);
                                     r.pName = p.String(printer.name);
                                     r.pComment = p.String(printer.comment);
                                   });
    case 2:
      // WithSettings runs once, before both passes, so the counting and writing passes see the
      // same settings bytes.
      return Pack<PRINTER_INFO_2A>(buffer, size, needed, returned, WithSettings(printers),
                                   [&](Packer& p, PRINTER_INFO_2A& r, const PrinterWithSettings& item) {
                                     FillInfo2(p, r, item, defaultPrinter);
                                   });
    case 4:
      return Pack<PRINTER_INFO_4A>(buffer, size, needed, returned, printers,
                                   [&](Packer& p, PRINTER_INFO_4A& r, const PrinterRecord& printer) {
                                     r.pPrinterName = p.String(printer.name);
                                     r.pServerName = nullptr;
                                     r.Attributes = ShownAttributes(printer, defaultPrinter);
                                   });
    case 5:
      return Pack<PRINTER_INFO_5A>(buffer, size, needed, returned, printers,
                                   [&](Packer& p, PRINTER_INFO_5A& r, const PrinterRecord& printer) {
                                     r.pPrinterName = p.String(printer.name);
                                     r.pPortName = p.String(printer.port);
                                     r.Attributes = ShownAttributes(printer, defaultPrinter);
                                     // Fixed timeouts of 15 and 45 seconds in milliseconds, not
                                     // taken from the printer record.
                                     r.DeviceNotSelectedTimeout = 15000;
                                     r.TransmissionRetryTimeout = 45000;
                                   });
    default: Fail(ERROR_INVALID_LEVEL);
  }
}

// An empty name opens a server handle. A named printer must exist, and the defaults' settings and
// datatype apply only to it, while DesiredAccess applies to both kinds of handle.
HANDLE Open(const std::string& name, const PRINTER_DEFAULTSA* defaults) {
  auto handle = std::make_unique<PrinterHandle>();
  if (!name.empty()) {
    const PrinterRecord printer = RequirePrinter(name);
    // Keeps the record's own name rather than the caller's spelling.
    handle->printer = printer.name;
    if (defaults != nullptr && defaults->pDevMode != nullptr) handle->devMode = MergedDevMode(printer, defaults->pDevMode);
    if (defaults != nullptr && defaults->pDatatype != nullptr) handle->datatype = CheckedDatatype(defaults->pDatatype);
  }
  // A DesiredAccess of zero leaves the handle's default access in place.
  if (defaults != nullptr && defaults->DesiredAccess != 0) handle->access = defaults->DesiredAccess;
  // Administering a printer (or the server) is granted to administrators only.
  if (handle->access & (name.empty() ? SERVER_ACCESS_ADMINISTER : PRINTER_ACCESS_ADMINISTER))
    RequireMachineAdministrator();
  // Ownership passes to the handle table. ClosePrinter later removes the handle from it and
  // deletes it.
  return NewPrinterHandle(handle.release());
}

}  // namespace
}  // namespace platform::spooler

namespace win {

using namespace platform::spooler;

BOOL OpenPrinterA(LPSTR printerName, HANDLE* printer, PRINTER_DEFAULTSA* defaults) {
  // Clears the output before Guard runs, so any failure leaves a null handle behind.
  if (printer != nullptr) *printer = nullptr;
  return Guard<BOOL>(FALSE, [&] {
    if (printer == nullptr) Fail(ERROR_INVALID_PARAMETER);
    *printer = Open(Text(printerName), defaults);
    return TRUE;
  });
}

BOOL ClosePrinter(HANDLE printer) {
  return Guard<BOOL>(FALSE, [&] {
    PrinterHandle& h = HandleOf(printer);
    if (h.job != 0) AbortPrinter(printer);  // a document left open is dropped
    // Removed from the handle table before deletion, so the freed handle can no longer be found by
    // later calls.
    ForgetPrinterHandle(&h);
    delete &h;
    return TRUE;
  });
}

BOOL GetPrinterA(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
  if (needed != nullptr) *needed = 0;
  return Guard<BOOL>(FALSE, [&] {
    PrinterHandle& h = PrinterOf(printer);
    const PrinterRecord printer = RequirePrinter(h.printer);
    // Packs a one-element list and reports no count. Level 1 carries no attributes, so it skips
    // the default printer lookup and its registry read.
    return PackPrinters(level, {printer}, level == 1 ? std::string() : DefaultPrinterNameFor(printer), buffer, size,
                        needed, nullptr);
  });
}

// Edits a copy of the stored record and calls SavePrinter only after every check has passed. A
// failure midway therefore leaves the stored printer record as it was.
BOOL SetPrinterA(HANDLE printer, DWORD level, LPBYTE info, DWORD command) {
  return Guard<BOOL>(FALSE, [&] {
    PrinterHandle& h = PrinterOf(printer);
    RequireAdminister(h);
    PrinterRecord p = RequirePrinter(h.printer);
    switch (level) {
      case 0:
        switch (command) {
          // Pause and resume only flip the status bit that is saved below. Purge cancels each
          // listed job and leaves the status as it is.
          case PRINTER_CONTROL_PAUSE: p.status |= PRINTER_STATUS_PAUSED; break;
          case PRINTER_CONTROL_RESUME: p.status &= ~PRINTER_STATUS_PAUSED; break;
          case PRINTER_CONTROL_PURGE:
            for (const auto& job : ListJobs(p.name)) CancelJob(job.id);
            break;
          default: Fail(ERROR_INVALID_PRINTER_COMMAND);
        }
        break;
      case 2: {
        if (info == nullptr) Fail(ERROR_INVALID_PARAMETER);
        const auto& r = *reinterpret_cast<const PRINTER_INFO_2A*>(info);
        // A port equal to the current one is not checked again, and the comparison is
        // case-sensitive.
        if (r.pPortName != nullptr && Text(r.pPortName) != p.port) {
          RequirePort(r.pPortName);
          p.port = r.pPortName;
        }
        if (r.pDriverName != nullptr) {
          RequireDriver(r.pDriverName);
          p.driver = r.pDriverName;
        }
        if (r.pComment != nullptr) p.comment = r.pComment;
        if (r.pLocation != nullptr) p.location = r.pLocation;
        if (r.pSepFile != nullptr) p.separatorFile = r.pSepFile;
        if (r.pShareName != nullptr) p.shareName = r.pShareName;
        if (r.pParameters != nullptr) p.parameters = r.pParameters;
        // An empty processor name leaves the field unchanged. Any name other than winprint,
        // compared without case, fails; a match is stored as "winprint".
        if (r.pPrintProcessor != nullptr && *r.pPrintProcessor != '\0') {
          if (!EqualNoCase(r.pPrintProcessor, "winprint")) Fail(ERROR_UNKNOWN_PRINTPROCESSOR);
          p.processor = "winprint";
        }
        if (r.pDatatype != nullptr && *r.pDatatype != '\0') p.datatype = CheckedDatatype(r.pDatatype);
        // PrinterDevice sees p as changed so far in this call, including any new port or driver
        // set above.
        if (r.pDevMode != nullptr) p.devMode = MergedDevMode(p, r.pDevMode);
        // Unlike the string fields, the numeric fields are always overwritten, so a caller must
        // pass the current values to keep them.
        p.attributes = r.Attributes & ~(PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_DEFAULT);
        p.priority = r.Priority;
        p.defaultPriority = r.DefaultPriority;
        p.startTime = r.StartTime;
        p.untilTime = r.UntilTime;
        break;
      }
      case 5: {
        if (info == nullptr) Fail(ERROR_INVALID_PARAMETER);
        const auto& r = *reinterpret_cast<const PRINTER_INFO_5A*>(info);
        if (r.pPortName != nullptr && Text(r.pPortName) != p.port) {
          RequirePort(r.pPortName);
          p.port = r.pPortName;
        }
        // As at level 2, the attributes are overwritten whole, minus the two computed bits.
        p.attributes = r.Attributes & ~(PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_DEFAULT);
        break;
      }
      default: Fail(ERROR_INVALID_LEVEL);
    }
    SavePrinter(p);
    return TRUE;
  });
}

BOOL EnumPrintersA(DWORD flags, LPSTR name, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
                   LPDWORD returned) {
  if (needed != nullptr) *needed = 0;
  if (returned != nullptr) *returned = 0;
  return Guard<BOOL>(FALSE, [&] {
    RequireLocal(name);
    std::vector<PrinterRecord> printers;
    std::string defaultPrinter;
    // Local, connection and by-name requests all return the same full list: registry printers
    // first, then the print service's printers.
    if (flags & (PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS | PRINTER_ENUM_NAME)) {
      for (const auto& n : PrinterNames())
        if (auto p = LoadPrinter(n)) printers.push_back(*p);
      PrintServiceListing service = ListPrintService();
      for (auto& p : service.printers) printers.push_back(std::move(p));
      // Reuses this listing for the default name instead of asking the print service twice.
      defaultPrinter = ChosenDefaultPrinter().value_or(service.defaultPrinter);
    } else if (flags & PRINTER_ENUM_DEFAULT) {
      // Lists at most the default printer, and only when LoadPrinter finds it. Any other flags
      // give an empty list.
      defaultPrinter = DefaultPrinterName();
      if (auto p = LoadPrinter(defaultPrinter)) printers.push_back(*p);
    }
    // With no printers the needed size is 0, so the call succeeds even with a null buffer and a
    // zero size.
    return PackPrinters(level, printers, defaultPrinter, buffer, size, needed, returned);
  });
}

HANDLE AddPrinterA(LPSTR name, DWORD level, LPBYTE info) {
  return Guard<HANDLE>(nullptr, [&]() -> HANDLE {
    RequireLocal(name);
    RequireMachineAdministrator();
    // Checks run in order (local machine, administrator, level 2, name, uniqueness, port, driver),
    // all before anything is saved.
    if (level != 2) Fail(ERROR_INVALID_LEVEL);
    if (info == nullptr) Fail(ERROR_INVALID_PARAMETER);
    const auto& r = *reinterpret_cast<const PRINTER_INFO_2A*>(info);
    PrinterRecord p;
    p.name = Text(r.pPrinterName);
    if (!platform::IsPrinterName(p.name)) Fail(ERROR_INVALID_PRINTER_NAME);
    if (LoadPrinter(p.name)) Fail(ERROR_PRINTER_ALREADY_EXISTS);
    p.port = Text(r.pPortName);
    RequirePort(p.port);
    p.driver = Text(r.pDriverName);
    RequireDriver(p.driver);
    if (r.pPrintProcessor != nullptr && *r.pPrintProcessor != '\0' && !EqualNoCase(r.pPrintProcessor, "winprint"))
      Fail(ERROR_UNKNOWN_PRINTPROCESSOR);
    p.datatype = CheckedDatatype(Text(r.pDatatype));
    p.comment = Text(r.pComment);
    p.location = Text(r.pLocation);
    p.parameters = Text(r.pParameters);
    p.separatorFile = Text(r.pSepFile);
    p.shareName = Text(r.pShareName);
    p.attributes = r.Attributes & ~(PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_DEFAULT);
    // A priority of 0 becomes 1.
    p.priority = r.Priority != 0 ? r.Priority : 1;
    p.defaultPriority = r.DefaultPriority;
    p.startTime = r.StartTime;
    p.untilTime = r.UntilTime;
    // Runs after port and driver are set, since the merge reads the printer's device defaults.
    if (r.pDevMode != nullptr) p.devMode = MergedDevMode(p, r.pDevMode);
    SavePrinter(p);
    PRINTER_DEFAULTSA all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    // Opened with full access, which passes Open's administrator check because that check already
    // passed at the top.
    return Open(p.name, &all);
  });
}

BOOL DeletePrinter(HANDLE printer) {
  return Guard<BOOL>(FALSE, [&] {
    PrinterHandle& h = PrinterOf(printer);
    RequireAdminister(h);
    const PrinterRecord doomed = RequirePrinter(h.printer);
    // RequireRegistryPrinter stops the call for any printer that is not a registry printer.
    RequireRegistryPrinter(doomed);
    for (const auto& job : ListJobs(h.printer)) CancelJob(job.id);
    // If this printer is the user's chosen default, the "Device" value is removed and the default
    // falls back to the print service's. A key that cannot be opened is ignored.
    if (EqualNoCase(ChosenDefaultPrinter().value_or(""), h.printer)) {
      HKEY key = nullptr;
      if (RegOpenKeyExA(HKEY_CURRENT_USER, kWindowsKey, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
        RegDeleteValueA(key, "Device");
        RegCloseKey(key);
      }
    }
    RemovePrinter(doomed);
    return TRUE;
  });
}

BOOL GetDefaultPrinterA(LPSTR buffer, LPDWORD size) {
  return Guard<BOOL>(FALSE, [&] {
    if (size == nullptr) Fail(ERROR_INVALID_PARAMETER);
    // An empty default name, or a printer that does not load, gives ERROR_FILE_NOT_FOUND.
    auto printer = LoadPrinter(DefaultPrinterName());
    if (!printer) Fail(ERROR_FILE_NOT_FOUND);
    // The size counts the terminator: "Office" needs 7. A null buffer or a smaller size stores 7
    // in *size and fails with ERROR_INSUFFICIENT_BUFFER.
    const DWORD need = static_cast<DWORD>(printer->name.size() + 1);
    if (buffer == nullptr || *size < need) {
      *size = need;
      Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(buffer, printer->name.c_str(), need);
    *size = need;
    return TRUE;
  });
}

BOOL SetDefaultPrinterA(LPCSTR printerName) {
  return Guard<BOOL>(FALSE, [&] {
    const PrinterRecord p = RequirePrinter(Text(printerName));
    HKEY key = nullptr;
    LONG result = RegCreateKeyExA(HKEY_CURRENT_USER, kWindowsKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr);
    if (result != ERROR_SUCCESS) Fail(static_cast<DWORD>(result));
    // Writes "name,winspool,port", the form that ChosenDefaultPrinter cuts back at the first
    // comma.
    const std::string device = p.name + ",winspool," + p.port;
    result = RegSetValueExA(key, "Device", 0, REG_SZ, reinterpret_cast<const BYTE*>(device.c_str()),
                            static_cast<DWORD>(device.size() + 1));
    RegCloseKey(key);
    if (result != ERROR_SUCCESS) Fail(static_cast<DWORD>(result));
    return TRUE;
  });
}

LONG DocumentPropertiesA(HWND, HANDLE printer, LPSTR, PDEVMODEA output, PDEVMODEA input, DWORD mode) {
  return Guard<LONG>(-1, [&]() -> LONG {
    PrinterHandle& h = PrinterOf(printer);
    // Mode 0 asks only for the size, here sizeof(DEVMODEA) with no private bytes, and needs no
    // printer record.
    if (mode == 0) return static_cast<LONG>(sizeof(DEVMODEA));
    const PrinterRecord p = RequirePrinter(h.printer);
    // Only the settings handed out change; the printer's stored ones never do.
    std::vector<BYTE> merged = MergedDevMode(p, (mode & DM_IN_BUFFER) ? input : nullptr);
    if (mode & DM_OUT_BUFFER) {
      if (output == nullptr) Fail(ERROR_INVALID_PARAMETER);
      // Copies merged.size() bytes, so the caller's buffer must hold that many.
      std::memcpy(output, merged.data(), merged.size());
    }
    // Success returns IDOK rather than a size; Guard turns failures into -1.
    return IDOK;
  });
}

}  // namespace win
