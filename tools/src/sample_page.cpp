/*
 * Prints one test page that repeats the installed Sample.bmp in kSampleBandCount bands. Each band
 * is thinned by ProcessPageBitmap at its own level from kSampleSavingsLevels and labelled with
 * that level. PrintSamplePage loads the picture, keeps a copy of its pixel rows, opens and checks
 * the printer and starts the page. PrintSampleBand then thins the shared DIB, draws it, writes the
 * rotated label and copies the unthinned rows back, so the bands must run one after another on the
 * same SampleImage. Failures before the page starts are shown with ShowPrintError and return
 * false.
 */
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/gdi_dc.h"
#include "platform/gdi_text.h"
#include "print_tool.h"
#include "processor/app_config.h"
#include "processor/ink_saving.h"
#include "support/bitmap_print.h"
#include "support/font.h"
#include "support/printer.h"
#include "tools/pelnor_print.h"
#include "tools/print_layout.h"

using namespace win;

namespace {

constexpr int kLabelPoints = 15;
constexpr LONG kLabelEscapement = 900;  // text running upwards

// The label font selected into the context for as long as it lives; the
// previous font comes back and the handle goes, also when a band fails.
class SelectedLabelFont {
 public:
  // The font is selected as soon as it is made and the previous object is saved, so the destructor
  // can always put it back.
  explicit SelectedLabelFont(HDC dc) : m_dc(dc) {
    CFont font(-(GetDeviceCaps(dc, LOGPIXELSY) * kLabelPoints / 72), "Times New Roman");
    font.m_LogFont.lfEscapement = kLabelEscapement;
    font.m_LogFont.lfOrientation = kLabelEscapement;
    m_font = font.CreateHandle();
    m_previous = SelectObject(dc, m_font);
  }
  // The previous font goes back before the handle is deleted, because GDI should not delete a font
  // that is still selected into a context.
  ~SelectedLabelFont() {
    SelectObject(m_dc, m_previous);
    DeleteObject(m_font);
  }
  SelectedLabelFont(const SelectedLabelFont&) = delete;
  SelectedLabelFont& operator=(const SelectedLabelFont&) = delete;

 private:
  HDC m_dc;
  HFONT m_font = nullptr;
  HGDIOBJ m_previous = nullptr;
};

// bits is the DIB's own pixel memory, which each band changes in place; originalBits points at
// PrintSamplePage's copy of imageBytes bytes, which must outlive every band.
struct SampleImage {
  HBITMAP bitmap;
  LONG width, height;
  BYTE* bits;
  const BYTE* originalBits;  // the unthinned pixel rows
  size_t imageBytes;
};

// band indexes kSampleSavingsLevels and SampleBandRect, so it must stay below kSampleBandCount.
void PrintSampleBand(HDC dc, const CDeviceMetrics& metrics, CAppConfig& configuration, const SampleImage& image,
                     int band) {
  const int32_t level = kSampleSavingsLevels[band];
  RECT target = SampleBandRect(metrics.PrintableWidth, metrics.PrintableHeight, band);
  const LONG bandHeight = target.bottom - target.top;

  char label[32];
  // The %2d pads single digits, so level 5 gives "Savings  5%".
  std::snprintf(label, sizeof label, "Savings %2d%%", level);
  const int labelLength = static_cast<int>(std::strlen(label));
  SelectedLabelFont font(dc);
  SIZE labelSize{};
  GetTextExtentPoint32A(dc, label, labelLength, &labelSize);
  const LONG labelX = target.left;
  // Because the text is turned a quarter turn, its height cy is the width it takes across the
  // page, and the picture starts that far right of the label.
  target.left += labelSize.cy;

  // This writes the level into the caller's configuration, so after the loop it holds the last
  // band's level.
  configuration.SavingsPercentage = level;
  ProcessPageBitmap(image.bitmap, configuration, kSampleResolution, false);
  {
    CBitmapPrint print(image.bitmap);
    print.SetBitmapResolution(kSampleResolution);
    print.SetSourceRect({0, 0, image.width, image.height});
    print.SetTargetRect(target);
    print.Draw(dc);
  }

  // Centred beside the band, reading upwards.
  SetTextColor(dc, RGB(128, 128, 128));
  SetBkMode(dc, TRANSPARENT);
  // The text rises from its reference point, so starting at the band's middle plus half the
  // label's length centres it. For a 500-row band and a 200-pixel label, y = bottom − 250 + 100,
  // and the text rises to bottom − 350.
  TextOutA(dc, labelX, target.bottom + labelSize.cx / 2 - bandHeight / 2, label, labelLength);
  SetBkMode(dc, OPAQUE);

  // Every band starts from the unthinned image.
  std::memcpy(image.bits, image.originalBits, image.imageBytes);
}

}  // namespace

// Returns false when the bitmap, the memory, the printer or the page start fails. Once the page
// has started it returns true, even if a band throws.
bool PrintSamplePage(CAppConfig& configuration, const std::string& printerName) {
  const std::string fileName = configuration.InstallDir + "Sample.bmp";
  OwnedBitmap bitmap = LoadBitmapFile(fileName.c_str());
  if (!bitmap) return false;
  DIBSECTION section{};
  GetObjectA(bitmap.get(), sizeof section, &section);
  SampleImage image{bitmap.get(), section.dsBm.bmWidth, section.dsBm.bmHeight,
                    static_cast<BYTE*>(section.dsBm.bmBits), nullptr, 0};
  image.imageBytes = size_t(DibRowBytes(image.width, section.dsBm.bmBitsPixel)) * size_t(image.height);
  // With nothrow, a failed allocation gives null and a message instead of an exception.
  std::unique_ptr<BYTE[]> pixelCopy(new (std::nothrow) BYTE[image.imageBytes]);
  if (!pixelCopy) {
    ShowPrintError("Memory allocation failed!");
    return false;
  }
  std::memcpy(pixelCopy.get(), image.bits, image.imageBytes);
  image.originalBits = pixelCopy.get();

  CPrinter printer(printerName.c_str());
  if (printer.GetDC() == nullptr) {
    ShowPrintError("Printer %s not found!", printerName.c_str());
    return false;
  }
  if (!printer.SupportsStretchDIB()) {
    ShowPrintError("Printer %s is not supported!", printerName.c_str());
    return false;
  }
  printer.SetDevMode(DMORIENT_PORTRAIT, DMPAPER_LETTER, 0, 0, 600, 1);

  // The context is taken again after SetDevMode and checked, since StartDocumentPage needs a valid
  // one.
  HDC dc = printer.GetDC();
  if (dc == nullptr || !StartDocumentPage(dc, "Sample Page")) return false;
  try {
    for (int band = 0; band < kSampleBandCount; ++band)
      PrintSampleBand(dc, printer.GetMetrics(), configuration, image, band);
  } catch (...) {
    // A band that fails ends the sample; the page still goes out with the bands before it.
  }
  // The page is ended whether the loop finished or was cut short by a throwing band.
  EndDocumentPage(dc);
  return true;
}
