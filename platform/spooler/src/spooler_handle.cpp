#include "spooler_handle.h"

#include "live_set.h"
#include "spooler_error.h"

namespace platform::spooler {

namespace {

LiveSet<win::KernelObject>& Table() {
  static auto* table = new LiveSet<win::KernelObject>;  // never destroyed: handles may close at exit
  return *table;
}

}  // namespace

win::HANDLE NewPrinterHandle(PrinterHandle* handle) {
  Table().Add(handle);
  return handle;
}

PrinterHandle& HandleOf(win::HANDLE handle) {
  // Only what is in the table is looked at as a printer handle.
  if (!Table().Contains(handle)) Fail(win::ERROR_INVALID_HANDLE);
  return *static_cast<PrinterHandle*>(handle);
}

PrinterHandle& PrinterOf(win::HANDLE handle) {
  PrinterHandle& p = HandleOf(handle);
  if (p.printer.empty()) Fail(win::ERROR_INVALID_HANDLE);
  return p;
}

void ForgetPrinterHandle(PrinterHandle* handle) { Table().Remove(handle); }

}  // namespace platform::spooler
