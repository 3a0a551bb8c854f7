// Where a printer DC's documents go: the seam between gdi and the spooler.
// A DC asks for a printer's device and settings by name and hands each
// finished PDF document to a PrintTarget: the printer's queue, or a file.
#pragma once
#include <memory>
#include <string>

#include "platform/devmode.h"
#include "platform/gdi_device.h"

namespace platform::printing {

class PrintTarget {
 public:
  virtual ~PrintTarget() = default;
  // Starts a document; its job id (> 0), or 0 with the last error set.
  virtual int Start(const std::string& documentName, const win::DEVMODEA& devMode) = 0;
  // The document's bytes, in order; false with the last error set.
  virtual bool Write(const void* data, std::size_t size) = 0;
  // The document is complete: it goes to its destination. True only once it
  // got there (printed, or written whole); false with the last error set
  // when the destination refused, aborted or lost it, and then nothing of
  // the document is kept (no job waits to be restarted: whoever printed it
  // still has what it printed from).
  virtual bool End(int pages) = 0;
  // The document is dropped: nothing of it reaches the destination.
  virtual void Abort() = 0;
  // After End: the file the document became, where the destination says
  // so (a file, a printer that writes files); empty otherwise.
  virtual std::string Place() const { return {}; }
  // After an End that failed: why, in the destination's own words and with
  // the step it refused (a print service's answer); empty when it gave none.
  virtual std::string Refusal() const { return {}; }
};

// Writes all of `data` to a file descriptor; false with the last error set.
bool WriteToFile(int fd, const void* data, std::size_t size);

// A target that writes each document to `path`, replacing the file.
std::unique_ptr<PrintTarget> FileTarget(const std::string& path);

// A printer's device and its default settings (the printer's stored
// DEVMODE merged over the driver's), as the spooler knows them.
struct PrinterSetup {
  std::string name;
  DeviceDescription device;
};
// false with the last error set when there is no such printer.
bool LookUpPrinter(const std::string& printerName, PrinterSetup& setup);

// A target that submits each document as a job of the printer: the
// spooler's, or the system print service's for one of its printers.
std::unique_ptr<PrintTarget> PrinterTarget(const std::string& printerName);

// A target that prints each document on a printer of the print service.
std::unique_ptr<PrintTarget> PrintServiceTarget(const std::string& printerName);

}  // namespace platform::printing
