// Printer DCs: device capabilities from the device description and DEVMODE,
// and StartDoc to EndDoc rendering each document as one PDF with cairo. The
// PDF's user space is scaled so that one unit is one device pixel; bitmaps
// are painted once with nearest-pixel sampling, so the PDF carries the source
// pixels with /Interpolate false.
#include <cairo-pdf.h>
#include <cairo.h>

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "gdi_dc_object.h"
#include "gdi_font.h"
#include "platform/gdi_device.h"
#include "print_target.h"

namespace win {

using platform::DeviceDescription;
using platform::PageGeometry;
using platform::dib::Format;

namespace {

// The state of one printer DC. surface is set from StartDoc until EndDoc, AbortDoc or a failed
// start, and cr only between StartPage and EndPage. target is owned only while a document is open.
struct PrinterDc : DeviceContext {
  PrinterDc() : DeviceContext(Kind::Printer) {}
  // This does nothing when no document is open; otherwise it aborts the target, so an unfinished
  // job is never left open.
  ~PrinterDc() override { Discard(); }

  std::string printerName;  // a printer of the spooler, or empty
  std::string outputPath;   // where documents go when there is no printer
  // ApplyDevMode starts over from device.devMode each time, so settings from an earlier ResetDCA
  // do not carry over.
  DeviceDescription device;  // device.devMode: the printer's defaults
  DEVMODEA devMode{};        // this DC's settings
  PageGeometry page;

  std::unique_ptr<platform::printing::PrintTarget> target;
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  // The page's bitmaps: cairo writes them when the page ends; releasing one
  // earlier would make it copy the pixels.
  std::vector<cairo_surface_t*> pageImages;
  int jobId = 0;
  int pages = 0;
  // The index of the next band NEXTBAND hands out. StartPage resets it, and so does the empty band
  // after the last one.
  int band = 0;
  // Set by WriteChunk when the target refuses data. EndPage and EndDoc check it, because the
  // target's error is not a cairo status.
  bool writeFailed = false;
  // True only inside Discard, so that PDF bytes cairo flushes while being destroyed never reach a
  // target that is being aborted.
  bool discarding = false;

  // A DEVMODE that ReadDevMode rejects is skipped here without an error, so callers validate it
  // first. The page geometry that Caps, the escapes and StartPage read is recomputed each time.
  void ApplyDevMode(const DEVMODEA* requested) {
    devMode = device.devMode;
    if (requested != nullptr) {
      DEVMODEA in;
      if (platform::ReadDevMode(requested, requested->dmSize, in)) platform::MergeDevMode(devMode, in);
    }
    page = platform::ComputePageGeometry(device, devMode);
  }

  // cairo's stream callback for the PDF surface; closure is the PrinterDc that StartDoc passes in.
  // Returning CAIRO_STATUS_WRITE_ERROR puts the surface into an error state, which EndPage and
  // EndDoc then see.
  static cairo_status_t WriteChunk(void* closure, const unsigned char* data, unsigned int length) {
    auto* dc = static_cast<PrinterDc*>(closure);
    if (dc->discarding) return CAIRO_STATUS_SUCCESS;
    if (!dc->target->Write(data, length)) {
      dc->writeFailed = true;
      return CAIRO_STATUS_WRITE_ERROR;
    }
    return CAIRO_STATUS_SUCCESS;
  }

  void ReleasePageImages() {
    for (cairo_surface_t* image : pageImages) cairo_surface_destroy(image);
    pageImages.clear();
  }

  // Drops a document in progress.
  void Discard() {
    if (surface == nullptr) return;
    // discarding must be set before cr and surface are destroyed, since destroying them can still
    // push PDF data through WriteChunk. The images go only after the surface, and the target is
    // aborted last.
    discarding = true;
    if (cr != nullptr) cairo_destroy(cr);
    cairo_surface_destroy(surface);
    ReleasePageImages();
    cr = nullptr;
    surface = nullptr;
    discarding = false;
    target->Abort();
    target.reset();
  }

  // GetDeviceCaps answers in device pixels of the printable area. With 4800 pixels at 600 dpi,
  // HORZSIZE is 4800 * 25.4 / 600 = 203.2, rounded to 203 mm. ASPECTX and ASPECTY are crossed on
  // purpose: at 600 by 300 dpi a pixel is half as wide as it is tall, giving 300 and 600.
  // RC_BANDING is reported only when NEXTBAND will serve bands.
  int Caps(int index) const override {
    const auto& g = page;
    switch (index) {
      case DRIVERVERSION: return devMode.dmDriverVersion;
      case TECHNOLOGY: return DT_RASPRINTER;
      case HORZSIZE: return static_cast<int>(std::lround(g.printableWidth * 25.4 / g.dpiX));
      case VERTSIZE: return static_cast<int>(std::lround(g.printableHeight * 25.4 / g.dpiY));
      case HORZRES: return g.printableWidth;
      case VERTRES: return g.printableHeight;
      case BITSPIXEL: return device.bitsPerPixel;
      case PLANES: return 1;
      case NUMBRUSHES: case NUMPENS: case NUMCOLORS: return -1;
      case CURVECAPS: return 0x01FF;
      case LINECAPS: return 0x00FE;
      case POLYGONALCAPS: return 0x00FF;
      case TEXTCAPS: return 0x7E07;
      case CLIPCAPS: return 1;
      case RASTERCAPS: return device.rasterCaps | (device.bandHeight > 0 ? RC_BANDING : 0);
      case ASPECTX: return g.dpiY;
      case ASPECTY: return g.dpiX;
      case ASPECTXY: return static_cast<int>(std::lround(std::hypot(g.dpiX, g.dpiY)));
      case LOGPIXELSX: return g.dpiX;
      case LOGPIXELSY: return g.dpiY;
      case COLORRES: return device.bitsPerPixel;
      case PHYSICALWIDTH: return g.physicalWidth;
      case PHYSICALHEIGHT: return g.physicalHeight;
      case PHYSICALOFFSETX: return g.offsetX;
      case PHYSICALOFFSETY: return g.offsetY;
      default: return 0;
    }
  }

  // Every drawing call needs an open page.
  bool InPage() {
    if (cr != nullptr) return true;
    SetLastError(ERROR_INVALID_PARAMETER);  // drawing outside StartPage .. EndPage
    return false;
  }

  bool Draw(const Format& format, const BYTE* bits, const Transfer& t) override {
    if (!InPage()) return false;
    // Only the part of the source that lies inside the DIB is painted.
    const LONG x0 = std::max<LONG>(t.srcX, 0), x1 = std::min<LONG>(t.srcX + t.srcWidth, format.width);
    const LONG y0 = std::max<LONG>(t.srcY, 0), y1 = std::min<LONG>(t.srcY + t.srcHeight, format.height);
    if (x0 >= x1 || y0 >= y1) return true;
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, x1 - x0, y1 - y0);
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(image);
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return false;
    }
    BYTE* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    // BGRX quads are cairo's RGB24 pixels on a little-endian machine.
    for (LONG y = y0; y < y1; ++y) {
      // MemoryRow gives the stored row that holds image row y.
      const BYTE* row = bits + static_cast<std::size_t>(format.MemoryRow(y)) * format.stride;
      platform::dib::DecodeRow(format, row, x0, x1 - x0,
                               reinterpret_cast<RGBQUAD*>(data + static_cast<std::size_t>(y - y0) * stride));
    }
    // Required after writing the pixel data directly, or cairo may use stale pixels.
    cairo_surface_mark_dirty(image);
    // The clipped corner x0 is placed where it falls in the destination. Example: srcX -10,
    // srcWidth 50, destX 100, destWidth 100 give sx 2 and tx 100 + 10 * 2 = 120. With flipX, tx is
    // 100 + 100 - 20 = 180 and the scale is -2, so the 30 columns run leftwards to 120.
    const double sx = static_cast<double>(t.destWidth) / t.srcWidth;
    const double sy = static_cast<double>(t.destHeight) / t.srcHeight;
    const double tx = t.flipX ? t.destX + t.destWidth - (x0 - t.srcX) * sx : t.destX + (x0 - t.srcX) * sx;
    const double ty = t.flipY ? t.destY + t.destHeight - (y0 - t.srcY) * sy : t.destY + (y0 - t.srcY) * sy;
    cairo_save(cr);
    cairo_translate(cr, tx, ty);
    cairo_scale(cr, t.flipX ? -sx : sx, t.flipY ? -sy : sy);
    cairo_set_source_surface(cr, image, 0, 0);
    // Set on the pattern that cairo_set_source_surface has just made, so it affects only this
    // paint.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_restore(cr);
    pageImages.push_back(image);
    // cairo_status is sticky, so an earlier error on this page also makes this call fail.
    return cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  }

  bool DrawText(int x, int y, std::string_view text) override {
    if (!InPage()) return false;
    gdi::PaintText(cr, *this, x, y, text);
    return cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  }

  // Returns true with result set for the escapes handled here. It returns false for any other
  // escape, and for NEXTBAND when the device has no bands.
  bool HandleEscape(int escape, int inputSize, LPCSTR input, LPVOID output, int& result) override {
    switch (escape) {
      case QUERYESCSUPPORT: {
        // A missing or short query answers 0 (not supported) rather than failing.
        if (inputSize < static_cast<int>(sizeof(int)) || input == nullptr) return result = 0, true;
        int asked;
        std::memcpy(&asked, input, sizeof(int));
        result = asked == QUERYESCSUPPORT || asked == GETPHYSPAGESIZE || asked == GETPRINTINGOFFSET ||
                 (asked == NEXTBAND && device.bandHeight > 0);
        return true;
      }
      case GETPHYSPAGESIZE:
      case GETPRINTINGOFFSET: {
        // Both answers are a POINT in device pixels, taken from the page geometry.
        if (output == nullptr) return result = SP_ERROR, true;
        POINT p = escape == GETPHYSPAGESIZE ? POINT{page.physicalWidth, page.physicalHeight}
                                            : POINT{page.offsetX, page.offsetY};
        std::memcpy(output, &p, sizeof(p));
        return result = 1, true;
      }
      case NEXTBAND: {
        if (device.bandHeight <= 0) return false;
        if (output == nullptr || !InPage()) return result = SP_ERROR, true;
        // Bands of the printable area from the top; an empty one after the last.
        RECT r{};
        // Example: printable height 1000 and band height 400 give bands 0-400, 400-800 and
        // 800-1000. The fourth call gives an empty RECT and starts the count again.
        const LONG top = static_cast<LONG>(band) * device.bandHeight;
        if (top < page.printableHeight) {
          r = RECT{0, top, page.printableWidth, std::min<LONG>(top + device.bandHeight, page.printableHeight)};
          ++band;
        } else {
          band = 0;
        }
        std::memcpy(output, &r, sizeof(r));
        return result = 1, true;
      }
      default: return false;
    }
  }
};

// Returns null for a handle DcFrom does not know, and for a DC of another kind; only the second
// case sets ERROR_INVALID_HANDLE here.
PrinterDc* PrinterFrom(HDC dc) {
  DeviceContext* d = gdi::DcFrom(dc);
  if (d == nullptr) return nullptr;
  if (d->kind != DeviceContext::Kind::Printer) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return static_cast<PrinterDc*>(d);
}

// The DEVMODE is checked here because ApplyDevMode would silently ignore a bad one. The DC starts
// with the stock system font selected and counted. The unique_ptr guards the DC only until it is
// handed to the registry.
HDC NewPrinterDc(const std::string& printerName, const std::string& outputPath, const DeviceDescription& device,
                 const DEVMODEA* devMode) {
  if (devMode != nullptr) {
    DEVMODEA check;
    if (!platform::ReadDevMode(devMode, devMode->dmSize, check)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
  }
  auto dc = std::make_unique<PrinterDc>();
  dc->printerName = printerName;
  dc->outputPath = outputPath;
  dc->device = device;
  dc->ApplyDevMode(devMode);
  dc->font = gdi::StockFont(SYSTEM_FONT);
  ++dc->font->selections;
  PrinterDc* raw = dc.release();
  gdi::RegisterDc(raw);
  return raw;
}

// A null string never matches.
bool EqualsNoCase(LPCSTR a, const char* b) { return a != nullptr && strcasecmp(a, b) == 0; }

}  // namespace

// "DISPLAY" with no device name gives the screen DC. Otherwise device must name a spooler printer,
// and the output path stays empty so that StartDoc prints unless DOCINFO names a file.
HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR, const DEVMODEA* devMode) {
  if (EqualsNoCase(driver, "DISPLAY") && device == nullptr) return GetDC(nullptr);
  if (device == nullptr || *device == '\0') {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  platform::printing::PrinterSetup setup;
  if (!platform::printing::LookUpPrinter(device, setup)) return nullptr;
  return NewPrinterDc(setup.name, "", setup.device, devMode);
}

// Refused while a page is open but allowed between pages; the next StartPage applies the new page
// size. A null devMode restores the printer's defaults.
HDC ResetDCA(HDC dc, const DEVMODEA* devMode) {
  PrinterDc* p = PrinterFrom(dc);
  if (p == nullptr) return nullptr;
  DEVMODEA check;
  if (p->cr != nullptr || (devMode != nullptr && !platform::ReadDevMode(devMode, devMode->dmSize, check))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  p->ApplyDevMode(devMode);
  return dc;
}

// The target is chosen in this order: DOCINFO's output file, the DC's outputPath, then the spooler
// printer. A job id of 0 or less counts as failure. On success the job id is returned.
int StartDocA(HDC dc, const DOCINFOA* info) {
  PrinterDc* p = PrinterFrom(dc);
  if (p == nullptr) return SP_ERROR;
  if (p->surface != nullptr || info == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  const std::string name = info->lpszDocName != nullptr ? info->lpszDocName : "";
  if (info->lpszOutput != nullptr && *info->lpszOutput != '\0')
    p->target = platform::printing::FileTarget(info->lpszOutput);
  else if (!p->outputPath.empty())
    p->target = platform::printing::FileTarget(p->outputPath);
  else
    p->target = platform::printing::PrinterTarget(p->printerName);
  if (p->target == nullptr) return SP_ERROR;
  p->jobId = p->target->Start(name, p->devMode);
  if (p->jobId <= 0) {
    p->target.reset();
    return SP_ERROR;
  }
  p->writeFailed = false;
  p->pages = 0;
  // The size given here is only the first page's; StartPage sets it again for each page.
  p->surface = cairo_pdf_surface_create_for_stream(&PrinterDc::WriteChunk, p, p->page.WidthPoints(),
                                                   p->page.HeightPoints());
  cairo_pdf_surface_set_metadata(p->surface, CAIRO_PDF_METADATA_TITLE, name.c_str());
  // If creation failed, the metadata call above did nothing on the error surface. Discard then
  // aborts the target that was just started.
  if (cairo_surface_status(p->surface) != CAIRO_STATUS_SUCCESS) {
    p->Discard();
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return SP_ERROR;
  }
  return p->jobId;
}

int StartPage(HDC dc) {
  PrinterDc* p = PrinterFrom(dc);
  if (p == nullptr) return SP_ERROR;
  if (p->surface == nullptr || p->cr != nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  // Set again on each page because a ResetDCA between pages may have changed the geometry.
  cairo_pdf_surface_set_size(p->surface, p->page.WidthPoints(), p->page.HeightPoints());
  p->cr = cairo_create(p->surface);
  // One user unit is one device pixel; (0, 0) is the printable area's corner.
  cairo_scale(p->cr, 72.0 / p->page.dpiX, 72.0 / p->page.dpiY);
  cairo_translate(p->cr, p->page.offsetX, p->page.offsetY);
  p->band = 0;
  return 1;
}

int EndPage(HDC dc) {
  PrinterDc* p = PrinterFrom(dc);
  if (p == nullptr) return SP_ERROR;
  if (p->cr == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  // The status is read before cr is destroyed, and the images are released only after show_page
  // has written them.
  cairo_show_page(p->cr);
  cairo_status_t status = cairo_status(p->cr);
  cairo_destroy(p->cr);
  p->cr = nullptr;
  p->ReleasePageImages();
  // The page is counted even when it failed.
  ++p->pages;
  if (status != CAIRO_STATUS_SUCCESS || p->writeFailed) {
    // After a write failure the last error is left as the target set it.
    if (!p->writeFailed) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return SP_ERROR;
  }
  return 1;
}

int EndDoc(HDC dc) {
  PrinterDc* p = PrinterFrom(dc);
  if (p == nullptr) return SP_ERROR;
  if (p->surface == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  // A page still open is closed first, and its result is ignored.
  if (p->cr != nullptr) EndPage(dc);
  // cairo_surface_finish writes the rest of the PDF through WriteChunk, so writeFailed is read
  // only after it.
  cairo_surface_finish(p->surface);
  const bool failed = cairo_surface_status(p->surface) != CAIRO_STATUS_SUCCESS || p->writeFailed;
  cairo_surface_destroy(p->surface);
  p->surface = nullptr;
  // The target is moved out so that the DC can start a new document whether or not this one
  // succeeds. The target is destroyed when this function returns.
  auto target = std::move(p->target);
  if (failed) {
    DWORD error = GetLastError();
    target->Abort();
    // Keeps an error set by an earlier step, and falls back to ERROR_WRITE_FAULT when there is
    // none.
    SetLastError(error != ERROR_SUCCESS ? error : ERROR_WRITE_FAULT);
    return SP_ERROR;
  }
  return target->End(p->pages) ? 1 : SP_ERROR;
}

int AbortDoc(HDC dc) {
  PrinterDc* p = PrinterFrom(dc);
  if (p == nullptr) return SP_ERROR;
  if (p->surface == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  p->Discard();
  return 1;
}

}  // namespace win

namespace platform {

// A DC for a described device that writes to a PDF file instead of a spooler printer. Any problem
// CheckDeviceDescription reports makes the call fail.
win::HDC CreatePrinterDC(const DeviceDescription& device, const win::DEVMODEA* devMode, const std::string& pdfPath) {
  if (!CheckDeviceDescription(device).empty() || pdfPath.empty()) {
    win::SetLastError(win::ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return win::NewPrinterDc("", pdfPath, device, devMode);
}

}  // namespace platform
