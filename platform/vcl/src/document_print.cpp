/*
 * Prints a QTextDocument on a Windows printer. A clone of the document is laid out at 96 units per
 * inch with the printer's printable page size, each page is rendered to an RGB32 bitmap, and the
 * bitmap is stretched onto the printer DC. TPrinterDc owns the DC and aborts a started, unended
 * document when it is destroyed, so an exception in the middle of a job abandons the job.
 * PrintDocument with a job clamps the page range, sends pages collated or not and returns the
 * number sent. The other overload prints to the default printer, or first runs a print dialog
 * whose page count comes from a layout at the default printer's size.
 */
#include "vcl/document_print.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QTextDocument>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/gdi.h"
#include "platform/spooler.h"
#include "vcl/print_dialog.h"

namespace vcl {
namespace {

// Layout units an inch: the screen's, so that a page reads as it is shown.
constexpr double kLayoutDpi = 96.0;
// Bitmaps sent to a printer have at most this resolution: enough for text,
// and a Letter page stays near 13 MB.
constexpr int kMostRasterDpi = 200;

// A printer DC, freed with its document abandoned unless it was ended.
class TPrinterDc {
 public:
  explicit TPrinterDc(const std::string& printer)
      : dc_(win::CreateDCA("WINSPOOL", printer.c_str(), nullptr, nullptr)) {}
  ~TPrinterDc() {
    if (!dc_) return;
    if (started_) win::AbortDoc(dc_);
    win::DeleteDC(dc_);
  }
  TPrinterDc(const TPrinterDc&) = delete;
  TPrinterDc& operator=(const TPrinterDc&) = delete;

  explicit operator bool() const { return dc_ != nullptr; }
  win::HDC Handle() const { return dc_; }
  TPrinterPage Page() const {
    auto caps = [this](int index) { return win::GetDeviceCaps(dc_, index); };
    // Values are given in TPrinterPage's field order: printable size in device pixels, dots per
    // inch, then physical size and offsets.
    return {caps(win::HORZRES),       caps(win::VERTRES),        caps(win::LOGPIXELSX),
            caps(win::LOGPIXELSY),    caps(win::PHYSICALWIDTH),  caps(win::PHYSICALHEIGHT),
            caps(win::PHYSICALOFFSETX), caps(win::PHYSICALOFFSETY)};
  }
  void Start(const std::string& title) {
    const win::DOCINFOA info{sizeof(win::DOCINFOA), title.c_str(), nullptr, nullptr, 0};
    // started_ is set only after StartDocA succeeds, so the destructor aborts only a document that
    // really started.
    if (win::StartDocA(dc_, &info) <= 0) throw std::runtime_error("The printer did not accept the document.");
    started_ = true;
  }
  void End() {
    // started_ is cleared before EndDoc, so a failed end throws without the destructor also
    // aborting.
    started_ = false;
    if (win::EndDoc(dc_) <= 0) throw std::runtime_error("The document could not be printed.");
  }

 private:
  win::HDC dc_;
  bool started_ = false;
};

// One page's bitmap onto the printer, enlarged by the whole factors.
void SendPage(win::HDC dc, const QImage& image, int factorX, int factorY) {
  win::BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(win::BITMAPINFOHEADER);
  info.bmiHeader.biWidth = image.width();
  // A negative height makes a top-down DIB, matching QImage's row order.
  info.bmiHeader.biHeight = -image.height();  // QImage rows run top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;             // RGB32 is a 32-bit BGRX DIB in memory
  info.bmiHeader.biCompression = win::BI_RGB;
  // The checks short-circuit, so output stops at the first failing call; the throw leaves started_
  // set, and the DC aborts the document.
  if (win::StartPage(dc) <= 0 ||
      win::StretchDIBits(dc, 0, 0, image.width() * factorX, image.height() * factorY, 0, 0, image.width(),
                         image.height(), image.constBits(), &info, win::DIB_RGB_COLORS, win::SRCCOPY) <= 0 ||
      win::EndPage(dc) <= 0)
    throw std::runtime_error("A page could not be printed.");
}

}  // namespace

bool PrinterPageOf(const std::string& printer, TPrinterPage& page) {
  TPrinterDc dc(printer);
  if (!dc) return false;
  page = dc.Page();
  // Returns false when the DC opens but reports a zero size or resolution; page is written even
  // then.
  return page.width > 0 && page.height > 0 && page.dpiX > 0 && page.dpiY > 0;
}

// Ceiling division: 600 dpi gives (600 + 199) / 200 = 3, so rendering runs at 200 dpi; 300 dpi
// gives 2 (150 dpi); 150 dpi gives 1.
int RasterFactor(int deviceDpi) { return std::max(1, (deviceDpi + kMostRasterDpi - 1) / kMostRasterDpi); }

// The layout is a copy with the printer's page size, so the control keeps its
// own. The copy is a child of the shown document: its pictures are asked of
// that document's loader (the control's), never read by the copy itself.
TDocumentPages::TDocumentPages(const QTextDocument& document, const TPrinterPage& page)
    : page_(page), layout_(document.clone(const_cast<QTextDocument*>(&document))) {
  // One shared 1 by 1 image at about 3780 dots per metre (96 dpi) is the layout device for every
  // instance, so text measures the same on any screen.
  static QImage layoutDevice = [] {
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(int(std::lround(kLayoutDpi / 0.0254)));
    device.setDotsPerMeterY(int(std::lround(kLayoutDpi / 0.0254)));
    return device;
  }();
  layout_->documentLayout()->setPaintDevice(&layoutDevice);
  // Device pixels become layout units: 4800 by 6600 at 600 dpi gives 768 by 1056; max(1, ...)
  // guards against a zero resolution.
  layout_->setPageSize(QSizeF(page.width * kLayoutDpi / std::max(1, page.dpiX),
                              page.height * kLayoutDpi / std::max(1, page.dpiY)));
}

TDocumentPages::~TDocumentPages() = default;

// An empty document still counts as one page.
int TDocumentPages::Count() const { return std::max(1, layout_->pageCount()); }

QImage TDocumentPages::Render(int index, double dpiX, double dpiY) const {
  const QSizeF size = layout_->pageSize();
  // The bitmap is the page size scaled to the requested dpi: 768 units at 200 dpi gives 1600
  // pixels.
  QImage image(std::max(1, int(size.width() * dpiX / kLayoutDpi)), std::max(1, int(size.height() * dpiY / kLayoutDpi)),
               QImage::Format_RGB32);
  image.setDotsPerMeterX(int(std::lround(dpiX / 0.0254)));
  image.setDotsPerMeterY(int(std::lround(dpiY / 0.0254)));
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
  painter.scale(dpiX / kLayoutDpi, dpiY / kLayoutDpi);
  // Pages are laid out stacked vertically, so page i starts at i times the page height;
  // translating by it brings that page to the origin, and the clip keeps neighbouring pages out.
  const QRectF page(0, index * size.height(), size.width(), size.height());
  painter.translate(0, -page.top());
  painter.setClipRect(page);
  QAbstractTextDocumentLayout::PaintContext context;
  context.clip = page;
  // Text with no colour of its own is drawn black whatever the palette.
  context.palette.setColor(QPalette::Text, Qt::black);
  layout_->documentLayout()->draw(&painter, context);
  return image;
}

int PrintDocument(const QTextDocument& document, const TPrintJob& job) {
  TPrinterDc dc(job.printer);
  if (!dc) throw std::runtime_error("The printer '" + job.printer + "' is not available.");
  const TPrinterPage page = dc.Page();
  if (page.width <= 0 || page.height <= 0 || page.dpiX <= 0 || page.dpiY <= 0)
    throw std::runtime_error("The printer '" + job.printer + "' reports no printable area.");
  const TDocumentPages pages(document, page);
  // A fromPage or toPage of 0 or less means the first or last page; with 10 pages, from 5 to 3
  // gives first 5 and last clamped up to 5.
  const int first = std::clamp(job.fromPage > 0 ? job.fromPage : 1, 1, pages.Count());
  const int last = std::clamp(job.toPage > 0 ? job.toPage : pages.Count(), first, pages.Count());
  const int copies = std::max(1, job.copies);
  // Dividing the dpi by the factor and stretching by it again means a 600 dpi printer gets a 200
  // dpi bitmap, enlarged 3 times to fill the printable area.
  const int factorX = RasterFactor(page.dpiX), factorY = RasterFactor(page.dpiY);
  // Each page's bitmap lives only while it is sent.
  auto send = [&](int number) {
    SendPage(dc.Handle(), pages.Render(number - 1, double(page.dpiX) / factorX, double(page.dpiY) / factorY), factorX,
             factorY);
  };
  dc.Start(job.title.empty() ? std::string("Document") : job.title);
  int sent = 0;
  // Collated copies send the whole range each time (1,2,3,1,2,3); uncollated copies repeat each
  // page (1,1,2,2,3,3).
  if (job.collate) {
    for (int copy = 0; copy < copies; ++copy)
      for (int number = first; number <= last; ++number, ++sent) send(number);
  } else {
    for (int number = first; number <= last; ++number)
      for (int copy = 0; copy < copies; ++copy, ++sent) send(number);
  }
  // EndDoc may still throw after all pages were sent.
  dc.End();
  return sent;
}

bool PrintDocument(const QTextDocument& document, const std::string& title, bool prompt) {
  TPrintJob job;
  job.title = title;
  if (!prompt) {
    job.printer = DefaultPrinterName();
    if (job.printer.empty()) throw std::runtime_error("No default printer is chosen.");
    PrintDocument(document, job);
    return true;
  }
  TPrintDialog dialog;
  dialog.Options = poPageNums;
  TPrinterPage page;
  // The dialog's page count uses the default printer's page; if that printer cannot be queried,
  // MaxPage falls back to 1. A different printer chosen in the dialog may give another count, and
  // the range is then clamped by PrintDocument.
  const int count = PrinterPageOf(DefaultPrinterName(), page) ? TDocumentPages(document, page).Count() : 0;
  dialog.MinPage = 1;
  dialog.MaxPage = std::max(1, count);
  dialog.FromPage = 1;
  dialog.ToPage = dialog.MaxPage;
  if (!dialog.Execute()) return false;
  job.printer = dialog.PrinterName;
  // Page numbers are copied only when the user picks a page range; otherwise fromPage and toPage
  // keep TPrintJob's defaults.
  if (dialog.PrintRange == TPrintRange::prPageNums) job.fromPage = dialog.FromPage, job.toPage = dialog.ToPage;
  job.copies = dialog.Copies;
  job.collate = dialog.Collate;
  PrintDocument(document, job);
  return true;
}

}  // namespace vcl
