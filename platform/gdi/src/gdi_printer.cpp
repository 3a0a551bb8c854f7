// Printer DCs: device capabilities from the device description and DEVMODE,
// and StartDoc to EndDoc writing each document as one PDF. Each page's user
// space is one unit per device pixel, y downwards from the printable area's
// corner; a bitmap goes in as its source pixels with a scaling transform
// (no interpolation), text as filled outlines.
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gdi_dc_object.h"
#include "gdi_pdf_image.h"
#include "pdf_document.h"
#include "platform/gdi_device.h"
#include "print_target.h"

namespace win {

using platform::DeviceDescription;
using platform::PageGeometry;
using platform::dib::Format;

namespace {

// A printer device context that turns drawing between StartPage and EndPage into PDF content; a
// document exists from a successful StartDocA until EndDoc or AbortDoc, and its target is always
// set whenever the document is.
struct PrinterDc : DeviceContext {
  PrinterDc() : DeviceContext(Kind::Printer) {}
  // Closing the DC during a document aborts that document at its target.
  ~PrinterDc() override { Discard(); }

  std::string printerName;  // a printer of the spooler, or empty
  std::string outputPath;   // where documents go when there is no printer
  DeviceDescription device;  // device.devMode: the printer's defaults
  // Rebuilt from device.devMode at each ApplyDevMode, so settings given earlier do not carry over.
  DEVMODEA devMode{};        // this DC's settings
  PageGeometry page;

  std::unique_ptr<platform::printing::PrintTarget> target;
  std::unique_ptr<platform::pdf::DocumentWriter> document;
  int jobId = 0;
  // Counts the NEXTBAND calls of the current page; StartPage sets it back to 0.
  int band = 0;
  // Why the document's bytes stopped reaching the target, taken when they
  // did: the last error is another call's by the time the document ends.
  DWORD writeError = ERROR_SUCCESS;
  // The file the last document became, where its target says so.
  std::string place;
  // Why its target refused the last document, in the target's own words.
  std::string refusal;

  void ApplyDevMode(const DEVMODEA* requested) {
    devMode = device.devMode;
    if (requested != nullptr) {
      DEVMODEA in;
      // An unreadable DEVMODE is ignored here; NewPrinterDc and ResetDCA refuse one before they
      // get this far.
      if (platform::ReadDevMode(requested, requested->dmSize, in)) platform::MergeDevMode(devMode, in);
    }
    // The page geometry follows the merged settings, so a changed paper size or resolution shows
    // in Caps and at the next StartPage.
    page = platform::ComputePageGeometry(device, devMode);
  }

  // Drops a document in progress.
  void Discard() {
    if (document == nullptr) return;
    document.reset();
    // Abort runs after the writer is gone, so the writer's callback never sees a target that has
    // already been aborted.
    target->Abort();
    target.reset();
  }

  int Caps(int index) const override {
    const auto& g = page;
    switch (index) {
      case DRIVERVERSION: return devMode.dmDriverVersion;
      case TECHNOLOGY: return DT_RASPRINTER;
      // Millimetres from printable pixels, e.g. 4800 pixels at 600 dpi give 203 mm.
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
      // The aspect values are swapped resolutions, so their ratio is that of a pixel's width to
      // its height: at 600 × 300 dpi ASPECTX is 300, ASPECTY 600 and ASPECTXY 671.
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

  bool InPage() {
    if (document != nullptr && document->InPage()) return true;
    SetLastError(ERROR_INVALID_PARAMETER);  // drawing outside StartPage .. EndPage
    return false;
  }

  bool Draw(const Format& format, const BYTE* bits, const Transfer& t) override {
    if (!InPage()) return false;
    // Only the part of the source that lies inside the DIB is painted.
    const LONG x0 = std::max<LONG>(t.srcX, 0), x1 = std::min<LONG>(t.srcX + t.srcWidth, format.width);
    const LONG y0 = std::max<LONG>(t.srcY, 0), y1 = std::min<LONG>(t.srcY + t.srcHeight, format.height);
    if (x0 >= x1 || y0 >= y1) return true;
    // The scales use the full requested source size, so a clipped part keeps its place and size on
    // the page.
    const double sx = static_cast<double>(t.destWidth) / t.srcWidth;
    const double sy = static_cast<double>(t.destHeight) / t.srcHeight;
    // tx is where column x0's edge lands; when mirrored it is measured back from the right edge,
    // and width below turns negative to run leftwards.
    const double tx = t.flipX ? t.destX + t.destWidth - (x0 - t.srcX) * sx : t.destX + (x0 - t.srcX) * sx;
    // Where the top of a source row lands (the bottom of the row above).
    auto rowTop = [&](LONG y) {
      // Example: destY 0, srcY 0 and sy 2 give rowTop(0) 0 and rowTop(3) 6.
      return t.flipY ? t.destY + t.destHeight - (y - t.srcY) * sy : t.destY + (y - t.srcY) * sy;
    };
    const double width = (t.flipX ? -sx : sx) * (x1 - x0);
    try {
      using platform::pdf::Number;
      std::string content;
      LONG top = -1, bottom = -1;
      for (const auto& painted : platform::gdi_pdf::DibImages(format, bits, x0, y0, x1, y1)) {
        // An image's unit square: its top row at the top of its first row,
        // running down (or up when mirrored) to the top of the row after it.
        if (painted.y0 != top || painted.y1 != bottom) {
          if (!content.empty()) content += "Q\n";
          top = painted.y0;
          bottom = painted.y1;
          content += "q " + Number(width) + " 0 0 " + Number(rowTop(top) - rowTop(bottom)) + " " + Number(tx) + " " +
                     Number(rowTop(bottom)) + " cm ";
        }
        // A stencil's fill operators come first so that its mask paints in that grey; plain images
        // have no fill.
        content += painted.fill + (painted.fill.empty() ? "/" : " /") + document->AddImage(painted.image) + " Do ";
      }
      document->AppendContent(content + "Q\n");
    } catch (const std::bad_alloc&) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return false;
    }
    return Written();
  }

  bool DrawText(int x, int y, std::string_view text) override {
    if (!InPage()) return false;
    const gdi::TextEngine* engine = gdi::LoadedTextEngine();
    // Without a text engine the call fails without setting the last error.
    if (engine == nullptr) return false;
    std::vector<gdi::TextOutline> outlines;
    engine->outlines(gdi::TextRequestOf(*this, x, y, text), outlines);
    using platform::pdf::Number;
    std::string operators;
    for (const gdi::TextOutline& outline : outlines) {
      const COLORREF color = outline.color;
      // A grey as a grey: a colour printer prints it with black ink alone.
      if (GetRValue(color) == GetGValue(color) && GetGValue(color) == GetBValue(color))
        operators += Number(GetRValue(color) / 255.0) + " g\n";
      else
        operators += Number(GetRValue(color) / 255.0) + " " + Number(GetGValue(color) / 255.0) + " " +
                     Number(GetBValue(color) / 255.0) + " rg\n";
      for (const gdi::OutlineStep& step : outline.steps) {
        auto point = [&step](int k) { return Number(step.x[k]) + " " + Number(step.y[k]) + " "; };
        switch (step.kind) {
          case gdi::OutlineStep::Kind::MoveTo: operators += point(0) + "m\n"; break;
          case gdi::OutlineStep::Kind::LineTo: operators += point(0) + "l\n"; break;
          case gdi::OutlineStep::Kind::CurveTo: operators += point(0) + point(1) + point(2) + "c\n"; break;
          case gdi::OutlineStep::Kind::Close: operators += "h\n"; break;
        }
      }
      // Each outline is filled on its own, in its own colour.
      operators += "f\n";
    }
    document->AppendContent(operators);
    return Written();
  }

  // The document's bytes reached the target so far.
  bool Written() const { return !document->Failed(); }

  bool HandleEscape(int escape, int inputSize, LPCSTR input, LPVOID output, int& result) override {
    switch (escape) {
      case QUERYESCSUPPORT: {
        // Too short or missing input answers 0 (unsupported) while still counting as handled.
        if (inputSize < static_cast<int>(sizeof(int)) || input == nullptr) return result = 0, true;
        int asked;
        std::memcpy(&asked, input, sizeof(int));
        result = asked == QUERYESCSUPPORT || asked == GETPHYSPAGESIZE || asked == GETPRINTINGOFFSET ||
                 (asked == NEXTBAND && device.bandHeight > 0);
        return true;
      }
      case GETPHYSPAGESIZE:
      case GETPRINTINGOFFSET: {
        if (output == nullptr) return result = SP_ERROR, true;
        POINT p = escape == GETPHYSPAGESIZE ? POINT{page.physicalWidth, page.physicalHeight}
                                            : POINT{page.offsetX, page.offsetY};
        std::memcpy(output, &p, sizeof(p));
        return result = 1, true;
      }
      case NEXTBAND: {
        // Returning false leaves NEXTBAND unhandled when the device has no band height.
        if (device.bandHeight <= 0) return false;
        if (output == nullptr || !InPage()) return result = SP_ERROR, true;
        // Bands of the printable area from the top; an empty one after the last.
        RECT r{};
        const LONG top = static_cast<LONG>(band) * device.bandHeight;
        // Example: bandHeight 1000 on a 2500-pixel-high area gives 0–1000, 1000–2000, 2000–2500,
        // then an empty rectangle that also restarts the count.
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

PrinterDc* PrinterFrom(HDC dc) {
  DeviceContext* d = gdi::DcFrom(dc);
  if (d == nullptr) return nullptr;
  // Any other kind of DC is a wrong handle here, since the cast below is unchecked.
  if (d->kind != DeviceContext::Kind::Printer) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return static_cast<PrinterDc*>(d);
}

HDC NewPrinterDc(const std::string& printerName, const std::string& outputPath, const DeviceDescription& device,
                 const DEVMODEA* devMode) {
  // Checked up front because ApplyDevMode would silently drop an unreadable DEVMODE.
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
  // The selection count tracks that this DC holds the font.
  ++dc->font->selections;
  PrinterDc* raw = dc.release();
  gdi::RegisterDc(raw);
  return raw;
}

bool EqualsNoCase(LPCSTR a, const char* b) { return a != nullptr && strcasecmp(a, b) == 0; }

}  // namespace

HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR, const DEVMODEA* devMode) {
  // The display name with no device gives the screen DC instead of a printer.
  if (EqualsNoCase(driver, "DISPLAY") && device == nullptr) return GetDC(nullptr);
  if (device == nullptr || *device == '\0') {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  platform::printing::PrinterSetup setup;
  if (!platform::printing::LookUpPrinter(device, setup)) return nullptr;
  // No output path, so documents go to the spooler unless DOCINFO names a file.
  return NewPrinterDc(setup.name, "", setup.device, devMode);
}

HDC ResetDCA(HDC dc, const DEVMODEA* devMode) {
  PrinterDc* p = PrinterFrom(dc);
  if (p == nullptr) return nullptr;
  DEVMODEA check;
  // Settings may change between pages but not inside one, since the page's transform was set from
  // the old geometry.
  if ((p->document != nullptr && p->document->InPage()) || (devMode != nullptr && !platform::ReadDevMode(devMode, devMode->dmSize, check))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  p->ApplyDevMode(devMode);
  return dc;
}

int StartDocA(HDC dc, const DOCINFOA* info) {
  PrinterDc* p = PrinterFrom(dc);
  if (p == nullptr) return SP_ERROR;
  if (p->document != nullptr || info == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  const std::string name = info->lpszDocName != nullptr ? info->lpszDocName : "";
  // Output goes to DOCINFO's file first, then the DC's own path, and only then to the printer.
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
  platform::printing::PrintTarget* target = p->target.get();
  // Results of an earlier document are cleared so that they describe only this one.
  p->writeError = ERROR_SUCCESS;
  p->place.clear();
  p->refusal.clear();
  p->document = std::make_unique<platform::pdf::DocumentWriter>(
      [p, target](const void* data, std::size_t size) {
        if (target->Write(data, size)) return true;
        // A failing Write that sets no error still records ERROR_WRITE_FAULT.
        p->writeError = GetLastError() != ERROR_SUCCESS ? GetLastError() : ERROR_WRITE_FAULT;
        return false;
      },
      name);
  // The writer can fail while still in its constructor, e.g. when the first bytes are refused; the
  // target is then aborted.
  if (p->document->Failed()) {
    p->Discard();
    return SP_ERROR;
  }
  return p->jobId;
}

int StartPage(HDC dc) {
  PrinterDc* p = PrinterFrom(dc);
  if (p == nullptr) return SP_ERROR;
  if (p->document == nullptr || p->document->InPage()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  const PageGeometry& g = p->page;
  using platform::pdf::Number;
  // StartPage's transform below relies on these points: a scale of 72/dpi points a pixel (0.12 at
  // 600 dpi), y flipped against the page height, then a shift by the printable offset.
  p->document->BeginPage(g.WidthPoints(), g.HeightPoints());
  // One user unit is one device pixel, y downwards; (0, 0) is the printable
  // area's corner.
  p->document->AppendContent(Number(72.0 / g.dpiX) + " 0 0 " + Number(-72.0 / g.dpiY) + " 0 " +
                             Number(g.HeightPoints()) + " cm 1 0 0 1 " + std::to_string(g.offsetX) + " " +
                             std::to_string(g.offsetY) + " cm\n");
  p->band = 0;
  return 1;
}

int EndPage(HDC dc) {
  PrinterDc* p = PrinterFrom(dc);
  if (p == nullptr) return SP_ERROR;
  if (p->document == nullptr || !p->document->InPage()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  try {
    p->document->EndPage();
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return SP_ERROR;
  }
  // A page that could not be written fails even though it was closed.
  return p->Written() ? 1 : SP_ERROR;
}

int EndDoc(HDC dc) {
  PrinterDc* p = PrinterFrom(dc);
  if (p == nullptr) return SP_ERROR;
  if (p->document == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  bool written = false;
  DWORD error = ERROR_SUCCESS;
  try {
    p->document->Finish();
    written = p->Written();
    if (!written) error = p->writeError;
  } catch (const std::bad_alloc&) {
    error = ERROR_NOT_ENOUGH_MEMORY;
  }
  // The page count is read before the writer goes, and the target is moved out so the DC has no
  // target once this call returns.
  const int pages = p->document->Pages();
  p->document.reset();
  auto target = std::move(p->target);
  if (!written) {
    target->Abort();
    SetLastError(error != ERROR_SUCCESS ? error : ERROR_WRITE_FAULT);
    return SP_ERROR;
  }
  if (!target->End(pages)) {
    // The error is kept before Refusal, whose call could overwrite it, and then restored.
    const DWORD error = GetLastError();
    p->refusal = target->Refusal();
    SetLastError(error);
    return SP_ERROR;
  }
  p->place = target->Place();
  return 1;
}

int AbortDoc(HDC dc) {
  PrinterDc* p = PrinterFrom(dc);
  if (p == nullptr) return SP_ERROR;
  if (p->document == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  p->Discard();
  return 1;
}

}  // namespace win

namespace platform {

win::HDC CreatePrinterDC(const DeviceDescription& device, const win::DEVMODEA* devMode, const std::string& pdfPath) {
  // A description with any reported problem, or no file path, is refused; the DC then writes every
  // document to that file unless DOCINFO names another.
  if (!CheckDeviceDescription(device).empty() || pdfPath.empty()) {
    win::SetLastError(win::ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return win::NewPrinterDc("", pdfPath, device, devMode);
}

win::DWORD PrintDocumentError(win::HDC dc) {
  const win::PrinterDc* p = win::PrinterFrom(dc);
  if (p == nullptr) return win::ERROR_INVALID_HANDLE;
  // No document, as after EndDoc, or one whose bytes all arrived, reports success.
  if (p->document == nullptr || p->Written()) return win::ERROR_SUCCESS;
  return p->writeError != win::ERROR_SUCCESS ? p->writeError : win::ERROR_WRITE_FAULT;
}

std::string PrintedDocumentPlace(win::HDC dc) {
  const win::PrinterDc* p = win::PrinterFrom(dc);
  // A bad handle gives an empty string, the same as a document with no place.
  return p != nullptr ? p->place : std::string();
}

std::string PrintDocumentRefusal(win::HDC dc) {
  const win::PrinterDc* p = win::PrinterFrom(dc);
  return p != nullptr ? p->refusal : std::string();
}

}  // namespace platform
