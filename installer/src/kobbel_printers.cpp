// Printers: adding one on a port with a driver, its settings, removing it.
#include <string>
#include <vector>

#include "kobbel/kobbel.h"
#include "kobbel_error.h"
#include "platform/errors.h"
#include "platform/spooler.h"
#include "spooler_listing.h"

using namespace win;

namespace {

// Turns a null argument into an empty string, so the spooler structs below point at writable text
// instead of null.
std::string TextOrEmpty(const char* text) { return text ? text : ""; }

bool AddLocalPrinter(const char* printerName, const char* portName, const char* driverName) {
  // Checks the port only, without deleting it. A missing port fails with error code 0, so callers
  // can tell it apart from a refusal by the spooler.
  if (!FindSpoolerObject(SpoolerObject::Port, portName, false)) {
    SetLastErrorCode(0);
    return false;
  }
  // These strings hold the text for as long as the call runs, because PRINTER_INFO_2A takes
  // non-const char pointers.
  std::string name = TextOrEmpty(printerName), port = TextOrEmpty(portName), driver = TextOrEmpty(driverName), processor = "winprint",
              datatype = "RAW";
  PRINTER_INFO_2A info{};
  info.pPrinterName = name.data();
  info.pPortName = port.data();
  info.pDriverName = driver.data();
  info.pPrintProcessor = processor.data();
  info.pDatatype = datatype.data();
  info.Attributes = 0;  // bidirectional support off: the port monitor refuses it
  // A null server adds the printer on this machine. Only the creation matters here, so the
  // returned handle is closed at once.
  HANDLE printer = AddPrinterA(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  if (printer == nullptr) return RecordWindowsError();
  ClosePrinter(printer);
  return true;
}

// Lets the driver's settings dialog run for the new printer and stores what
// it gives with the printer's level-2 settings.
bool StoreDriverSettings(const char* printerName, HWND owner) {
  std::string name = TextOrEmpty(printerName);
  PRINTER_DEFAULTSA all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE printer = nullptr;
  if (!OpenPrinterA(name.data(), &printer, &all)) return RecordWindowsError();
  bool stored = false;
  DWORD needed = 0;
  // The first call passes no buffer and only asks for the size of the level-2 record; a size of 0
  // below means that query failed.
  GetPrinterA(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  if (needed == 0 || !GetPrinterA(printer, 2, buffer.data(), needed, &needed)) {
    RecordWindowsError();
  } else {
    auto& info = *reinterpret_cast<PRINTER_INFO_2A*>(buffer.data());
    // With no buffers and mode 0, DocumentPropertiesA returns the size of the driver's DEVMODE.
    const LONG size = DocumentPropertiesA(owner, printer, name.data(), nullptr, nullptr, 0);
    std::vector<BYTE> settings(size > 0 ? static_cast<std::size_t>(size) : 0);
    auto* mode = reinterpret_cast<DEVMODEA*>(settings.data());
    // Starts from the printer's current settings, shows the dialog owned by `owner`, and writes
    // the result into `mode`. Any answer other than IDOK, a cancel for example, counts as failure.
    if (size <= 0 || DocumentPropertiesA(owner, printer, name.data(), mode, info.pDevMode,
                                         DM_IN_BUFFER | DM_IN_PROMPT | DM_OUT_BUFFER) != IDOK) {
      RecordWindowsError();
    } else {
      // Only the settings pointer changes; every other field is written back as it was read.
      info.pDevMode = mode;
      // A refusal for lack of access leaves the driver's settings: that counts as stored.
      stored =
          SetPrinterA(printer, 2, buffer.data(), 0) || GetLastError() == ERROR_ACCESS_DENIED || RecordWindowsError();
    }
  }
  // The handle is closed on every path once OpenPrinterA has succeeded.
  ClosePrinter(printer);
  return stored;
}

}  // namespace

extern "C" {

BOOL IsKobbeled(const char* printerName) {
  return KobbelExport([&] { return FindSpoolerObject(SpoolerObject::Printer, printerName, false); });
}

BOOL InstallPrinter(const char* printerName, const char* portName, const char* driverName) {
  return KobbelExport([&] { return AddLocalPrinter(printerName, portName, driverName); });
}

BOOL InteractiveInstallPrinter(const char* printerName, const char* portName, const char* driverName, HWND owner) {
  // The dialog runs only after the printer was added. If the settings step fails, the printer
  // stays installed and the call still answers false.
  return KobbelExport(
      [&] { return AddLocalPrinter(printerName, portName, driverName) && StoreDriverSettings(printerName, owner); });
}

BOOL UninstallPrinter(const char* printerName) {
  // With deletion, FindSpoolerObject answers "still present". Success therefore means the printer
  // was absent or was deleted; a failed deletion answers false here.
  return KobbelExport([&] { return !FindSpoolerObject(SpoolerObject::Printer, printerName, true); });
}

}  // extern "C"
