// What a printer driver knows about its device (resolutions, paper sizes,
// printable area, raster capabilities, default DEVMODE), the page a device
// context sees under a DEVMODE, and the driver's DEVMODE merge. The spooler
// keeps a device description with each driver; tests and tools can make a
// printer DC from one directly.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/devmode.h"
#include "platform/gdi_types.h"

namespace platform {

struct PaperSize {
  win::SHORT code;  // DMPAPER_*
  std::string name;
  int width;   // tenths of a millimetre, portrait
  int length;  // tenths of a millimetre, portrait
};

// Unprintable edges of a portrait page, thousandths of an inch.
struct PaperMargins {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

struct DeviceDescription {
  std::vector<int> resolutions;   // dots per inch, square pixels; the first is the default
  std::vector<PaperSize> papers;  // the first is the default
  // Unprintable edges of the portrait page, thousandths of an inch.
  int marginLeft = 250;
  int marginTop = 250;
  int marginRight = 250;
  int marginBottom = 250;
  // Papers whose printable area is their own (a print service's printer
  // states one for each paper), by paper code.
  std::map<win::SHORT, PaperMargins> paperMargins;
  int rasterCaps = 0;      // RC_* bits
  int bitsPerPixel = 24;
  int bandHeight = 0;      // rows per NEXTBAND band; 0: the device does not band
  win::DEVMODEA devMode{};  // default settings; dmFields names the fields the driver knows

  // The unprintable edges of a paper of the list (the device's unless the
  // paper has its own).
  PaperMargins MarginsOf(win::SHORT paperCode) const;
};

// The generic PDF driver's device: one resolution (600 dpi unless given);
// Letter, Legal, A4 and B5; a quarter-inch margin on every side.
DeviceDescription GenericPdfDevice(int dpi = 600);

// The four papers of the generic device (Letter 2159 × 2794, Legal 2159 × 3556,
// A4 2100 × 2970, B5 1820 × 2570); null when the code is none of them.
const PaperSize* StandardPaper(win::SHORT code);

// The papers a printer's driver can list (the four above, Tabloid, Executive,
// A3, A5 and B4); the paper of a name from that list ("A3", "b5" or
// "B5 (JIS)"), null for any other name.
std::vector<PaperSize> KnownPapers();
const PaperSize* PaperNamed(const std::string& name);

// Checks a description (resolutions and papers present and positive, margins
// that leave a printable area); a text that says what is wrong, else empty.
std::string CheckDeviceDescription(const DeviceDescription& device);

// The driver's merge: the fields that `input` names in its dmFields (within
// its dmSize) and that `base` lists in its dmFields are copied into `base`;
// everything else of `base` stays.
void MergeDevMode(win::DEVMODEA& base, const win::DEVMODEA& input);

// A DEVMODE as it arrives from outside: the public part of at most
// sizeof(DEVMODEA) bytes (shorter, older records are padded with zeros).
// false when dmSize is too small to hold dmFields or exceeds `available`.
bool ReadDevMode(const void* data, std::size_t available, win::DEVMODEA& out);

// The page of a device context on `device` with the settings of `devMode`
// (already merged): resolution nearest to dmPrintQuality, the paper of
// dmPaperSize (or dmPaperWidth/dmPaperLength when both are given), turned for
// landscape. Sizes in device pixels.
struct PageGeometry {
  int dpiX = 0;
  int dpiY = 0;
  int paperWidth = 0;   // tenths of a millimetre, as printed (turned)
  int paperLength = 0;  // tenths of a millimetre, as printed (turned)
  bool landscape = false;
  int physicalWidth = 0;
  int physicalHeight = 0;
  int offsetX = 0;  // printable area's left edge
  int offsetY = 0;  // printable area's top edge
  int printableWidth = 0;
  int printableHeight = 0;
  double WidthPoints() const { return physicalWidth * 72.0 / dpiX; }
  double HeightPoints() const { return physicalHeight * 72.0 / dpiY; }
};
PageGeometry ComputePageGeometry(const DeviceDescription& device, const win::DEVMODEA& devMode);

// A printer DC on `device` whose documents are written to the PDF file
// `pdfPath` (each document replaces the file). devMode as for CreateDCA.
win::HDC CreatePrinterDC(const DeviceDescription& device, const win::DEVMODEA* devMode, const std::string& pdfPath);

// Whether the open document of a printer DC still reaches its target:
// ERROR_SUCCESS while it does (or no document is open), else the error that
// stopped it, e.g. ERROR_PRINT_CANCELLED once its job was cancelled at the
// printer. Every later page of such a document is lost, and EndDoc fails
// with the same error.
win::DWORD PrintDocumentError(win::HDC dc);

// The file that a printer DC's last document became, after EndDoc, where
// its printer writes documents into files (a folder printer, a DC on a PDF
// file); empty otherwise.
std::string PrintedDocumentPlace(win::HDC dc);

// Why a printer DC's target refused its last document, after an EndDoc that
// failed, in the target's own words and with the step it refused (the
// print service's answer); empty when it gave none.
std::string PrintDocumentRefusal(win::HDC dc);

}  // namespace platform
