// Printing a rich-text document on a printer of the spooler. The document is
// laid out on pages of the printer's printable area at 96 layout units an
// inch (as the screen shows it, so CSS pixels keep their size); each page is
// painted into a bitmap at a raster resolution that divides the printer's
// and handed to the printer DC with StretchDIBits at that whole factor. Only
// one page's bitmap is in memory at a time.
#pragma once
#include <memory>
#include <string>

class QImage;
class QTextDocument;

namespace vcl {

// A printer's page as its DC reports it, in device pixels.
struct TPrinterPage {
  int width = 0, height = 0;              // the printable area (HORZRES, VERTRES)
  int dpiX = 0, dpiY = 0;                 // LOGPIXELSX, LOGPIXELSY
  int paperWidth = 0, paperHeight = 0;    // PHYSICALWIDTH, PHYSICALHEIGHT
  int offsetX = 0, offsetY = 0;           // the printable area's corner on the paper
};

// The page of a spooler printer with its default settings; false when no DC
// can be made for it.
bool PrinterPageOf(const std::string& printer, TPrinterPage& page);

// The whole factor by which a page's bitmap is enlarged on a device: the
// smallest that brings its resolution to 200 dpi or less.
int RasterFactor(int deviceDpi);

// A document laid out on a printer's pages.
class TDocumentPages {
 public:
  TDocumentPages(const QTextDocument& document, const TPrinterPage& page);
  ~TDocumentPages();
  TDocumentPages(const TDocumentPages&) = delete;
  TDocumentPages& operator=(const TDocumentPages&) = delete;

  const TPrinterPage& Page() const { return page_; }
  int Count() const;
  // Page `index` (from 0): the printable area, white, at dpiX × dpiY.
  QImage Render(int index, double dpiX, double dpiY) const;

 private:
  TPrinterPage page_;
  std::unique_ptr<QTextDocument> layout_;
};

struct TPrintJob {
  std::string printer;
  std::string title;                  // the spooler's document name
  int fromPage = 0, toPage = 0;       // from 1; 0 = from the first, to the last
  int copies = 1;
  bool collate = false;
};

// Prints the document; the number of pages sent. std::runtime_error with the
// reason when the printer cannot take it (the document is then abandoned).
int PrintDocument(const QTextDocument& document, const TPrintJob& job);
// With prompt the print dialog comes first (false when it was cancelled:
// nothing printed); without, the user's default printer.
bool PrintDocument(const QTextDocument& document, const std::string& title, bool prompt);

}  // namespace vcl
