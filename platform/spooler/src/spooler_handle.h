// The object behind a printer handle (OpenPrinter, AddPrinter), including the
// raw document that StartDocPrinter begins on it.
#pragma once
#include <string>
#include <vector>

#include "kernel_object.h"
#include "platform/winspool.h"

namespace platform::spooler {

struct PrinterHandle : win::KernelObject {
  std::string printer;  // the printer's name as stored; empty: the print server
  win::DWORD access = win::PRINTER_ACCESS_USE;
  std::vector<win::BYTE> devMode;  // settings for this handle's jobs; empty: the printer's
  std::string datatype;            // data type for this handle's jobs; empty: the printer's

  // The document in progress.
  win::DWORD job = 0;
  int data = -1;
  win::DWORD size = 0;
  win::DWORD pages = 0;
  win::DWORD sinceCheck = 0;  // bytes since the last look for a cancel
  // The data goes to the disk as it is written (a folder printer's spool
  // file becomes its document, which is synced at the end); up to here it
  // has been started.
  bool writeBack = false;
  win::DWORD writtenBack = 0;
};

win::HANDLE NewPrinterHandle(PrinterHandle* handle);
// The live handle, or ERROR_INVALID_HANDLE.
PrinterHandle& HandleOf(win::HANDLE handle);
// The same for handles of a printer (not of the server).
PrinterHandle& PrinterOf(win::HANDLE handle);
void ForgetPrinterHandle(PrinterHandle* handle);

}  // namespace platform::spooler
