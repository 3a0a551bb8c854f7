/*
 * Tests bitmap printing on a generic PDF printer device. The cases cover where each scale mode
 * places a source rectangle, how printer bands map back to source rows, and that a 1:1 print
 * reproduces its pixels once the PDF is rasterised. Further tests check how CBitmap treats DIB
 * section rows, the nearest-paper lookup and the tenths-of-millimetre conversion, CFont face-name
 * truncation, and the errors for a missing DC or an empty source. Fixture tests write their PDFs
 * under the fixture's root.
 */
#include "support/bitmap_print.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "platform/gdi_dc.h"
#include "platform/gdi_device.h"
#include "support/font.h"
#include "support/printer.h"
#include "support/runtime_error.h"
#include "testing/dib_section.h"
#include "testing/machine_root_fixture.h"
#include "testing/raster.h"

using namespace win;

namespace {

// An 8-bit grey DIB section with a given pixel pattern.
HBITMAP GreyBitmap(LONG width, LONG height, const std::vector<BYTE>& topDownPixels) {
  // DIB rows are stored bottom-up with a padded row width from DibRowBytes. Top-down row y is
  // therefore copied to memory row height-1-y, and the padding bytes are left as they are.
  void* bits = nullptr;
  HBITMAP bitmap = testing_support::DibSection(width, height, 8, &bits);
  const DWORD rowBytes = DibRowBytes(width, 8);
  for (LONG y = 0; y < height; ++y)
    std::memcpy(static_cast<BYTE*>(bits) + (height - 1 - y) * rowBytes, &topDownPixels[y * width], width);
  return bitmap;
}

platform::DeviceDescription Device(int dpi) { return platform::GenericPdfDevice(dpi); }

class BitmapPrintTest : public testing_support::MachineRootTest {};

}  // namespace

TEST_F(BitmapPrintTest, ScaleModesGiveTheTargetRectangles) {
  // 600 dpi, quarter-inch margins: 150 pixels; Letter printable 4800 x 6300.
  HDC dc = platform::CreatePrinterDC(Device(600), nullptr, root / "scale.pdf");
  ASSERT_NE(dc, nullptr);
  // This is a white letter-size page at 300 dpi, 2550 x 3300.
  HBITMAP bitmap = GreyBitmap(2550, 3300, std::vector<BYTE>(2550 * 3300, 255));
  struct Case {
    int32_t mode;
    RECT source;
    RECT target;
    // This is the source rectangle after ComputeScale has clamped it to the bitmap, so 9999 x 9999
    // comes back as 2550 x 3300.
    RECT clampedSource;
  } cases[] = {
      {BP_SCALE_NONE, {0, 0, 2550, 3300}, {-150, -150, 4950, 6450}, {0, 0, 2550, 3300}},
      {BP_SCALE_PAGE, {0, 0, 2550, 3300}, {0, 0, 4800, 6300}, {0, 0, 2550, 3300}},
      {BP_SCALE_CUSTOM, {0, 0, 2550, 3300}, {150, 150, 4950, 6450}, {0, 0, 2550, 3300}},
      {BP_SCALE_HORZ, {0, 100, 2550, 1100}, {0, 50, 4800, 2050}, {0, 100, 2550, 1100}},
      {BP_SCALE_VERT, {100, 0, 1100, 3300}, {50, 0, 2050, 6300}, {100, 0, 1100, 3300}},
      {BP_SCALE_NONE, {0, 0, 9999, 9999}, {-150, -150, 4950, 6450}, {0, 0, 2550, 3300}},
  };
  // Each case uses a fresh CBitmapPrint, so no state carries from one mode into the next.
  for (const auto& c : cases) {
    CBitmapPrint print(bitmap);
    print.SetSourceRect(c.source);
    print.ComputeScale(dc, c.mode);
    EXPECT_TRUE(EqualRect(&print.GetTargetRect(), &c.target)) << "mode " << c.mode;
    EXPECT_TRUE(EqualRect(&print.GetSourceRect(), &c.clampedSource)) << "mode " << c.mode;
  }
  DeleteObject(bitmap);
  DeleteDC(dc);
}

TEST_F(BitmapPrintTest, BandsMapBackToSourceRowsCountedUpward) {
  HBITMAP bitmap = GreyBitmap(100, 200, std::vector<BYTE>(100 * 200, 0));
  HDC dc = platform::CreatePrinterDC(Device(300), nullptr, root / "band.pdf");
  CBitmapPrint print(bitmap);
  print.SetSourceRect({0, 0, 100, 200});
  print.ComputeScale(dc, BP_SCALE_NONE);  // 1:1, target (-75, -75, 25, 125)
  // The band is the top 75 target rows. Source rows count upward from the bottom, so at 1:1 these
  // map to source rows 125 to 200.
  RECT band{-75, -75, 25, 0}, source{};
  ASSERT_TRUE(print.IntersectBand(band, source));
  EXPECT_EQ(source.bottom, 200);
  EXPECT_EQ(source.top, 125);
  // A band wholly outside the target has no intersection.
  RECT outside{500, 500, 600, 600};
  EXPECT_FALSE(print.IntersectBand(outside, source));
  DeleteObject(bitmap);
  DeleteDC(dc);
}

TEST_F(BitmapPrintTest, OneToOnePrintIsPixelExactInThePdf) {
  const LONG width = 300, height = 200;
  std::vector<BYTE> pixels(width * height);
  std::mt19937 random(7);
  // Black, white and arbitrary greys are mixed so that a wrong offset or value conversion shows,
  // and the fixed seed makes failures reproducible.
  for (auto& p : pixels) p = (random() % 3 == 0) ? 0 : (random() % 2 ? 255 : BYTE(random() % 256));
  HBITMAP bitmap = GreyBitmap(width, height, pixels);
  std::string pdf = root / "exact.pdf";
  HDC dc = platform::CreatePrinterDC(Device(300), nullptr, pdf);
  CBitmapPrint print(bitmap);
  print.SetSourceRect({0, 0, width, height});
  EXPECT_GT(print.Print(dc, "exact", BP_SCALE_NONE), 0);
  DeleteDC(dc);
  testing_support::GreyRaster page = testing_support::RasterisePage(pdf, 300);
  // 2550 x 3300 is letter size at 300 dpi.
  ASSERT_EQ(page.width, 2550);
  ASSERT_EQ(page.height, 3300);
  // Inside the printable area (a quarter inch in) the page is the bitmap.
  for (LONG y = 75; y < height; ++y)
    for (LONG x = 75; x < width; ++x) ASSERT_EQ(page.At(x, y), pixels[y * width + x]) << x << "," << y;
  DeleteObject(bitmap);
}

// A section's pixels copied or used in place give the same bottom-up rows;
// a top-down section is copied and turned all the same.
TEST(Bitmap, SectionPixelsInPlaceOrCopiedGiveTheSameBottomUpRows) {
  // Height 3 makes a bottom-up section, and -3 makes a top-down one.
  for (LONG height : {3, -3}) {
    void* bits = nullptr;
    HBITMAP section = testing_support::DibSection(4, height, 8, &bits);  // rows of 4 bytes
    for (int i = 0; i < 12; ++i) static_cast<BYTE*>(bits)[i] = static_cast<BYTE>(i);
    CBitmap copied(section), inPlace(section, SectionPixels::kInPlace);
    EXPECT_NE(copied.GetBits(), bits);
    // Only a bottom-up section is used in place; a top-down one is copied even when kInPlace is
    // requested.
    EXPECT_EQ(inPlace.GetBits() == bits, height > 0) << height;
    EXPECT_EQ(std::memcmp(copied.GetBits(), inPlace.GetBits(), 12), 0) << height;
    EXPECT_EQ(inPlace.GetHeader()->biHeight, 3);
    // A top-down section holds rows starting 0, 4, 8 in memory, so once turned the bottom image
    // row starts with byte 8.
    EXPECT_EQ(inPlace.GetBits()[0], height > 0 ? 0 : 8) << "the first memory row is the bottom image row";
    EXPECT_EQ(inPlace.GetWhiteIndex(), 255);
    DeleteObject(section);
  }
}

TEST_F(BitmapPrintTest, MissingDataAndContextAreErrors) {
  HBITMAP bitmap = GreyBitmap(4, 4, std::vector<BYTE>(16, 0));
  CBitmapPrint print(bitmap);
  try {
    // A null DC throws before anything is printed.
    print.Print(nullptr, "x", BP_SCALE_PAGE);
    FAIL();
  } catch (const CRuntimeError& e) {
    EXPECT_STREQ(e.what(), "Invalid printer DC.");
  }
  HDC dc = platform::CreatePrinterDC(Device(300), nullptr, root / "empty.pdf");
  // This id is what Print hands back when it has nothing to print.
  print.SetOpenDocumentId(42);
  EXPECT_EQ(print.Print(dc, "x", BP_SCALE_NONE), 42);  // empty source: logged inside, no throw
  DeleteDC(dc);
  DeleteObject(bitmap);
}

TEST(PaperSize, NearestStandardPaper) {
  struct Case {
    int width, length, code;
  } cases[] = {{2159, 2794, 1}, {2100, 2970, 9}, {2159, 3500, 5}, {2100, 2900, 9}, {2000, 2800, 1}, {1820, 2570, 13}};
  for (const auto& c : cases) EXPECT_EQ(FindNearestPaperSize(c.width, c.length), c.code);
  // A page of 8.5 million dots at 300 dpi is 7.2 km, not a negative length.
  EXPECT_EQ(TenthsOfMillimetre(2550, 300), 2159);
  // 8500000 / 300 inches × 254 gives 7196666.67 tenths, truncated to 7196666.
  EXPECT_EQ(TenthsOfMillimetre(8500000, 300), 7196666);
  // The exact value would be 254 times larger than the largest int, so the result is capped at
  // 2147483647.
  EXPECT_EQ(TenthsOfMillimetre(2147483647, 1), 2147483647);
}

TEST(Font, FaceNamesAreCutTo31Characters) {
  CFont font(-40, "A face name that is much longer than thirty-one characters");
  // A LOGFONT face name holds 32 characters, so 31 remain after the terminator.
  EXPECT_EQ(std::strlen(font.m_LogFont.lfFaceName), 31u);
  // 400 is FW_NORMAL.
  EXPECT_EQ(font.m_LogFont.lfWeight, 400);
  EXPECT_EQ(font.m_LogFont.lfOutPrecision, OUT_TT_PRECIS);
  CFont unnamed(10, nullptr);
  EXPECT_STREQ(unnamed.m_LogFont.lfFaceName, "");
  HFONT handle = font.CreateHandle();
  EXPECT_NE(handle, nullptr);
  DeleteObject(handle);
}
