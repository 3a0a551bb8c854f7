/*
 * Looks up spooler monitors, ports, drivers or local printers by name, ignoring case, and can
 * delete the object it finds. FindSpoolerObject calls List twice: first with no buffer to learn
 * the size, then to fill a buffer of level-1 records. NameAt reads the name from the i-th record,
 * and Delete removes the object by that listed name. All three helpers switch on the same
 * SpoolerObject values, so a new kind needs a case in each of them.
 */
#include "spooler_listing.h"

#include <cctype>
#include <string>
#include <vector>

#include "kobbel_error.h"
#include "platform/errors.h"
#include "platform/spooler.h"

using namespace win;

namespace {

// Lowers each byte as an unsigned char and stops at the first end. The strings match only if both
// end together, so "abc" and "abcd" differ.
bool EqualNoCase(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  return *a == *b;
}

// A null server means this machine; for drivers, a null environment means the current one. The
// trailing FALSE covers a value outside the enum.
BOOL List(SpoolerObject kind, LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned) {
  switch (kind) {
    case SpoolerObject::Monitor:
      return EnumMonitorsA(nullptr, 1, buffer, size, needed, returned);
    case SpoolerObject::Port:
      return EnumPortsA(nullptr, 1, buffer, size, needed, returned);
    case SpoolerObject::Driver:
      return EnumPrinterDriversA(nullptr, nullptr, 1, buffer, size, needed, returned);
    case SpoolerObject::Printer:
      return EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 1, buffer, size, needed, returned);
  }
  return FALSE;
}

// The name in the i-th level-1 record of the list.
const char* NameAt(SpoolerObject kind, const BYTE* buffer, DWORD i) {
  switch (kind) {
    case SpoolerObject::Monitor:
      return reinterpret_cast<const MONITOR_INFO_1A*>(buffer)[i].pName;
    case SpoolerObject::Port:
      return reinterpret_cast<const PORT_INFO_1A*>(buffer)[i].pName;
    case SpoolerObject::Driver:
      return reinterpret_cast<const DRIVER_INFO_1A*>(buffer)[i].pName;
    case SpoolerObject::Printer:
      return reinterpret_cast<const PRINTER_INFO_1A*>(buffer)[i].pName;
  }
  return nullptr;
}

// Takes the name by value because the delete calls want a writable char pointer.
BOOL Delete(SpoolerObject kind, std::string name) {
  switch (kind) {
    case SpoolerObject::Monitor:
      return DeleteMonitorA(nullptr, nullptr, name.data());
    case SpoolerObject::Port:
      return DeletePortA(nullptr, nullptr, name.data());
    case SpoolerObject::Driver:
      return DeletePrinterDriverA(nullptr, nullptr, name.data());
    case SpoolerObject::Printer: {
      PRINTER_DEFAULTSA all{nullptr, nullptr, PRINTER_ALL_ACCESS};
      HANDLE printer = nullptr;
      if (!OpenPrinterA(name.data(), &printer, &all)) return FALSE;
      const BOOL deleted = DeletePrinter(printer);
      // Saves DeletePrinter's error around ClosePrinter, so the caller records the deletion's code
      // and not the close's.
      const DWORD error = GetLastError();
      ClosePrinter(printer);
      SetLastError(error);
      return deleted;
    }
  }
  return FALSE;
}

}  // namespace

bool FindSpoolerObject(SpoolerObject kind, const char* name, bool deleteWhenFound) {
  DWORD needed = 0, returned = 0;
  // An empty list can succeed without setting any error. Clearing the error first makes
  // RecordWindowsError record 0 then, not a code left over from an earlier call.
  SetLastError(ERROR_SUCCESS);
  List(kind, nullptr, 0, &needed, &returned);
  if (needed == 0) {
    RecordWindowsError();
    return false;
  }
  std::vector<BYTE> buffer(needed);
  if (!List(kind, buffer.data(), needed, &needed, &returned)) {
    RecordWindowsError();
    return false;
  }
  for (DWORD i = 0; i < returned; ++i) {
    const char* listed = NameAt(kind, buffer.data(), i);
    if (listed == nullptr || name == nullptr || !EqualNoCase(listed, name)) continue;
    if (!deleteWhenFound) return true;
    // The object is deleted under the spooler's own spelling of the name. Success answers false
    // (no longer present); failure records the error and answers true (still there).
    if (Delete(kind, listed)) return false;
    RecordWindowsError();
    return true;
  }
  return false;
}
