// Printer DCs on a device description: capabilities, documents as PDF, exact
// bitmap transfers (checked through Ghostscript), escapes and text.
#include <gtest/gtest.h>

#include <functional>

#include <filesystem>
#include <random>

#include "gdi_test_support.h"
#include "platform/errors.h"
#include "platform/gdi.h"
#include "testing/file_size_limit.h"
#include "testing/machine_root_fixture.h"
#include "testing/raster.h"

using namespace win;
using gdi_test::Info;
using gdi_test::MakeInfo;
using testing_support::MachineRootTest;

namespace {

class PrinterDcTest : public MachineRootTest {
 protected:
  std::string Pdf(const std::string& name) { return root / (name + ".pdf"); }

  // One document of one page at 300 dpi, drawn by `draw`, as Ghostscript
  // renders it; `offset` is the printable area's corner.
  template <typename Draw>
  testing_support::GreyRaster PrintOnePage(const std::string& name, Draw draw, int& offset) {
    const std::string pdf = Pdf(name);
    HDC dc = platform::CreatePrinterDC(platform::GenericPdfDevice(300), nullptr, pdf);
    DOCINFOA doc{sizeof(DOCINFOA), name.c_str(), nullptr, nullptr, 0};
    EXPECT_GT(StartDocA(dc, &doc), 0);
    EXPECT_GT(StartPage(dc), 0);
    draw(dc);
    EXPECT_GT(EndPage(dc), 0);
    EXPECT_GT(EndDoc(dc), 0);
    offset = GetDeviceCaps(dc, PHYSICALOFFSETX);
    DeleteDC(dc);
    return testing_support::RasterisePage(pdf, 300);
  }

  // Prints a 45x21 grey-table 8-bit picture, from its fourth column on, and
  // expects every pixel back where it was drawn and the PDF image to carry
  // `bitsPerComponent`.
  void ExpectGreyPictureExact(const std::string& name, const std::function<BYTE(int x, int y)>& pixel,
                              const char* bitsPerComponent) {
    constexpr int kWidth = 45, kHeight = 21, kSrcX = 3;
    Info info = MakeInfo(kWidth, kHeight, 8);
    gdi_test::GreyTable(info);
    const DWORD stride = DibRowBytes(kWidth, 8);
    std::vector<BYTE> bits(stride * kHeight);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) bits[y * stride + x] = pixel(x, y);
    const int left = 40, top = 60, width = kWidth - kSrcX;
    int offset = 0;
    testing_support::GreyRaster page = PrintOnePage(
        name,
        [&](HDC dc) {
          EXPECT_EQ(StretchDIBits(dc, left, top, width, kHeight, kSrcX, 0, width, kHeight, bits.data(), info.get(),
                                  DIB_RGB_COLORS, SRCCOPY),
                    kHeight);
        },
        offset);
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < width; ++x)
        wrong += page.At(offset + left + x, offset + top + y) != bits[(kHeight - 1 - y) * stride + kSrcX + x];
    EXPECT_EQ(wrong, 0);
    EXPECT_NE(testing_support::ReadFile(Pdf(name)).find(bitsPerComponent), std::string::npos);
  }

  // Prints a DIB of `height` rows from its source column `srcX` on at (40, 60),
  // mirrored as asked; the pixels whose colour is not `want(x, y)` (of the
  // source pixel, rows from the top), and none beyond the right edge.
  int WrongPixels(const std::string& name, int height, int srcX, bool flipX, bool flipY, int width, const BYTE* bits,
                  Info& info, const std::function<RGBQUAD(int x, int y)>& want) {
    const int left = 40, top = 60;
    int offset = 0;
    testing_support::GreyRaster page = PrintOnePage(
        name,
        [&](HDC dc) {
          EXPECT_EQ(StretchDIBits(dc, flipX ? left + width : left, flipY ? top + height : top, flipX ? -width : width,
                                  flipY ? -height : height, srcX, 0, width, height, bits, info.get(), DIB_RGB_COLORS,
                                  SRCCOPY),
                    height);
        },
        offset);
    int wrong = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x <= width; ++x) {
        const RGBQUAD color = x == width ? RGBQUAD{255, 255, 255, 0}
                                         : want(srcX + (flipX ? width - 1 - x : x), flipY ? height - 1 - y : y);
        const uint8_t* got = &page.rgb[(size_t(offset + top + y) * page.width + offset + left + x) * 3];
        wrong += got[0] != color.rgbRed || got[1] != color.rgbGreen || got[2] != color.rgbBlue;
      }
    return wrong;
  }
};

TEST_F(PrinterDcTest, CapabilitiesFollowPaperOrientationAndResolution) {
  struct Case {
    int dpi;
    SHORT paper;
    SHORT orientation;
    int physicalWidth, physicalHeight, offset, printableWidth, printableHeight, widthMm;
  };
  const Case cases[] = {
      {600, DMPAPER_LETTER, DMORIENT_PORTRAIT, 5100, 6600, 150, 4800, 6300, 203},
      {300, DMPAPER_LETTER, DMORIENT_PORTRAIT, 2550, 3300, 75, 2400, 3150, 203},
      {600, DMPAPER_LETTER, DMORIENT_LANDSCAPE, 6600, 5100, 150, 6300, 4800, 267},
      {600, DMPAPER_LEGAL, DMORIENT_PORTRAIT, 5100, 8400, 150, 4800, 8100, 203},
      {600, DMPAPER_A4, DMORIENT_PORTRAIT, 4961, 7016, 150, 4661, 6716, 197},
      {300, DMPAPER_B5, DMORIENT_PORTRAIT, 2150, 3035, 75, 2000, 2885, 169},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dpi) + " dpi, paper " + std::to_string(c.paper));
    DEVMODEA dm = gdi_test::DevMode(DM_PAPERSIZE | DM_ORIENTATION);
    dm.dmPaperSize = c.paper;
    dm.dmOrientation = c.orientation;
    HDC dc = platform::CreatePrinterDC(platform::GenericPdfDevice(c.dpi), &dm, Pdf("caps"));
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), c.physicalWidth);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), c.physicalHeight);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), c.offset);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETY), c.offset);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), c.printableWidth);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), c.printableHeight);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), c.dpi);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), c.dpi);
    EXPECT_EQ(GetDeviceCaps(dc, HORZSIZE), c.widthMm);
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
    EXPECT_TRUE(GetDeviceCaps(dc, RASTERCAPS) & RC_STRETCHDIB);
    EXPECT_FALSE(GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE);
    POINT size{};
    EXPECT_EQ(Escape(dc, GETPHYSPAGESIZE, 0, nullptr, &size), 1);
    EXPECT_EQ(size.x, c.physicalWidth);
    DeleteDC(dc);
  }
}

TEST_F(PrinterDcTest, OnlyTheFieldsNamedInDmFieldsChangeTheDefaults) {
  DEVMODEA dm = gdi_test::DevMode(DM_ORIENTATION);
  dm.dmOrientation = DMORIENT_LANDSCAPE;
  dm.dmPaperSize = DMPAPER_LEGAL;  // not named: ignored
  dm.dmPrintQuality = 300;         // not named: ignored
  HDC dc = platform::CreatePrinterDC(platform::GenericPdfDevice(600), &dm, Pdf("merge"));
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 6600);   // Letter, turned
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), 5100);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 600);
  // A resolution the device lacks gives the nearest one it has.
  dm = gdi_test::DevMode(DM_PRINTQUALITY);
  dm.dmPrintQuality = 1200;
  EXPECT_EQ(ResetDCA(dc, &dm), dc);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 600);
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 5100);  // ResetDC starts again from the defaults
  DeleteDC(dc);
}

// A 300-dpi printer given a bitmap 1:1 prints exactly its pixels; at 2:1
// every pixel becomes a 2 × 2 block. Checked at the printer's resolution.
TEST_F(PrinterDcTest, StretchDIBitsPrintsTheSourcePixelsExactly) {
  constexpr int kWidth = 301, kHeight = 203;
  const BYTE levels[] = {0, 0, 0, 255, 255, 255, 64, 128, 192};  // mostly ink and paper, some greys
  std::mt19937 random(7);
  Info info = MakeInfo(kWidth, kHeight, 8);
  gdi_test::GreyTable(info);
  const DWORD stride = DibRowBytes(kWidth, 8);
  std::vector<BYTE> bits(stride * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) bits[y * stride + x] = levels[random() % std::size(levels)];
  auto picture = [&](int x, int y) { return bits[(kHeight - 1 - y) * stride + x]; };  // from the top

  for (int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    const int left = 137, top = 251;  // device pixels, from the printable area's corner
    int offset = 0;
    testing_support::GreyRaster page = PrintOnePage(
        "exact" + std::to_string(scale),
        [&](HDC dc) {
          SetStretchBltMode(dc, COLORONCOLOR);
          // The whole bitmap, its source rectangle given as the bottom-up row count.
          EXPECT_EQ(StretchDIBits(dc, left, top, kWidth * scale, kHeight * scale, 0, 0, kWidth, kHeight,
                                  bits.data(), info.get(), DIB_RGB_COLORS, SRCCOPY),
                    kHeight);
        },
        offset);
    ASSERT_EQ(page.width, 2550);
    ASSERT_EQ(page.height, 3300);
    int wrong = 0;
    for (int y = 0; y < kHeight * scale; ++y)
      for (int x = 0; x < kWidth * scale; ++x)
        wrong += page.At(offset + left + x, offset + top + y) != picture(x / scale, y / scale);
    EXPECT_EQ(wrong, 0);
    // Nothing spills over the target rectangle's edges.
    for (int y = -1; y <= kHeight * scale; ++y) {
      EXPECT_EQ(page.At(offset + left - 1, offset + top + y), 255);
      EXPECT_EQ(page.At(offset + left + kWidth * scale, offset + top + y), 255);
    }
    for (int x = 0; x < kWidth * scale; ++x) {
      EXPECT_EQ(page.At(offset + left + x, offset + top - 1), 255);
      EXPECT_EQ(page.At(offset + left + x, offset + top + kHeight * scale), 255);
    }
  }
}

// Every depth prints exactly, also from a source column inside a byte of a
// packed row, mirrored, and with indices beyond a short colour table (black).
TEST_F(PrinterDcTest, EveryDepthPrintsItsPixelsExactly) {
  struct Case {
    int bitCount;
    int srcX;
    bool flipX, flipY;
    int tableEntries;  // biClrUsed; 0: the full table
  };
  const Case cases[] = {{1, 0, false, false, 0}, {1, 3, true, false, 0},  {4, 1, false, true, 0},
                        {8, 0, false, false, 4}, {24, 2, true, true, 0}, {32, 0, false, false, 0}};
  constexpr int kWidth = 37, kHeight = 23;
  std::mt19937 random(11);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bitCount) + " bits from x " + std::to_string(c.srcX));
    Info info = MakeInfo(kWidth, kHeight, c.bitCount);
    // Indexed depths: a grey ramp (for 8 bits a short one); values are indices.
    const int values = c.bitCount > 8 ? 256 : c.tableEntries > 0 ? c.tableEntries + 2 : 1 << c.bitCount;
    if (c.bitCount <= 8) gdi_test::GreyTable(info);
    info.header.biClrUsed = static_cast<DWORD>(c.tableEntries);
    auto grey = [&](int value) {
      if (c.bitCount > 8) return value;
      return value < (c.tableEntries > 0 ? c.tableEntries : 1 << c.bitCount) ? int(info.colors[value].rgbRed) : 0;
    };
    const DWORD stride = DibRowBytes(kWidth, c.bitCount);
    std::vector<BYTE> bits(stride * kHeight);
    std::vector<int> picture(kWidth * kHeight);  // values, rows from the top
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const int value = static_cast<int>(random() % values);
        picture[y * kWidth + x] = value;
        BYTE* row = bits.data() + (kHeight - 1 - y) * stride;
        if (c.bitCount < 8) {
          const int perByte = 8 / c.bitCount;
          row[x / perByte] |= static_cast<BYTE>(value << (8 - c.bitCount * (x % perByte + 1)));
        } else if (c.bitCount == 8) {
          row[x] = static_cast<BYTE>(value);
        } else {
          std::memset(row + x * (c.bitCount / 8), value, 3);  // grey BGR(X)
        }
      }

    const int width = kWidth - c.srcX;
    EXPECT_EQ(WrongPixels("depth", kHeight, c.srcX, c.flipX, c.flipY, width, bits.data(), info, [&](int x, int y) {
                const BYTE v = static_cast<BYTE>(grey(picture[y * kWidth + x]));
                return RGBQUAD{v, v, v, 0};
              }),
              0);
  }
}

// An 8-bit page of greys goes as DeviceGray at the fewest bits that keep its
// levels: one for two levels, four for levels that are multiples of 17 (as
// Ghostscript's are), else eight; it prints the same greys at the same
// places, also from a source column that does not start a byte of the image.
TEST_F(PrinterDcTest, AnEightBitPageOfGreysPrintsExactlyAsDeviceGrayWithFewBits) {
  struct Case {
    std::vector<BYTE> indices;  // the entries the pixels use (a grey table: entry i is grey i)
    const char* bitsPerComponent;
  };
  std::vector<BYTE> many(20);
  for (int i = 0; i < 20; ++i) many[i] = static_cast<BYTE>(11 * i);
  const Case cases[] = {{{0, 215}, "/DeviceGray /BitsPerComponent 1"},
                        {{77}, "/DeviceGray /BitsPerComponent 1"},
                        {{0, 51, 102, 153, 255}, "/DeviceGray /BitsPerComponent 4"},
                        {{3, 9, 200}, "/DeviceGray /BitsPerComponent 8"},
                        {many, "/DeviceGray /BitsPerComponent 8"}};
  std::mt19937 random(5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bitsPerComponent);
    ExpectGreyPictureExact("few", [&](int, int) { return c.indices[random() % c.indices.size()]; }, c.bitsPerComponent);
  }
}

// A page of greys and colours (text by a photo) prints every pixel exactly:
// its colours from an image where its greys are paper, its greys from a
// stencil each over it; also mirrored and from a source column inside a byte.
TEST_F(PrinterDcTest, APageOfGreysAndColoursPrintsEveryPixelExactly) {
  struct Case {
    int bitCount;
    int srcX;
    bool flipX, flipY;
    int greyRows;  // rows of greys alone above the colours, an image apart when many
  };
  const Case cases[] = {{8, 0, false, false, 0}, {8, 5, true, false, 0},  {24, 3, false, true, 0},
                        {4, 1, true, true, 0},   {8, 2, false, true, 70}, {24, 0, true, false, 70}};
  constexpr int kWidth = 41, kHeight = 90;
  std::mt19937 random(17);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bitCount) + " bits from x " + std::to_string(c.srcX) + ", grey rows " +
                 std::to_string(c.greyRows));
    Info info = MakeInfo(kWidth, kHeight, c.bitCount);
    // Greys of Ghostscript's six levels among colours.
    const int entries = c.bitCount == 4 ? 16 : 256;
    for (int i = 0; i < entries; ++i) {
      const BYTE level = static_cast<BYTE>(i / 3 % 6 * 51);
      info.colors[i] = i % 3 == 0 ? RGBQUAD{level, level, level, 0} : RGBQUAD{BYTE(i * 7), BYTE(i * 13), BYTE(255 - i), 0};
    }
    const DWORD stride = DibRowBytes(kWidth, c.bitCount);
    std::vector<BYTE> bits(stride * kHeight);
    std::vector<RGBQUAD> picture(kWidth * kHeight);  // rows from the top
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        BYTE* row = bits.data() + (kHeight - 1 - y) * stride;
        int value = static_cast<int>(random() % entries);
        if (y < c.greyRows) value -= value % 3;  // a grey
        if (c.bitCount == 24) {
          // Black text on white left, a photo right.
          const BYTE v = random() % 2 ? 0 : 255;
          const RGBQUAD color = x < kWidth / 2 ? RGBQUAD{v, v, v, 0} : info.colors[value];
          row[3 * x] = color.rgbBlue, row[3 * x + 1] = color.rgbGreen, row[3 * x + 2] = color.rgbRed;
          picture[y * kWidth + x] = color;
        } else {
          if (c.bitCount == 4)
            row[x / 2] |= static_cast<BYTE>(x % 2 ? value : value << 4);
          else
            row[x] = static_cast<BYTE>(value);
          picture[y * kWidth + x] = info.colors[value];
        }
      }
    EXPECT_EQ(WrongPixels("mixed", kHeight, c.srcX, c.flipX, c.flipY, kWidth - c.srcX, bits.data(), info,
                          [&](int x, int y) { return picture[y * kWidth + x]; }),
              0);
    const std::string pdf = testing_support::ReadFile(Pdf("mixed"));
    EXPECT_NE(pdf.find("/ImageMask true"), std::string::npos);
  }
}

// Two-colour pages are packed in one pass, 16 pixels at a time: the second
// colour may first show in a block or in the row's tail, may have the lower
// index (the bits turn over, the row's padding stays clear), and a third
// colour late in a row still gives the general packing.
TEST_F(PrinterDcTest, ATwoColourPageIsPackedExactlyWhereverItsColoursShow) {
  struct Case {
    const char* name;
    std::function<BYTE(int x, int y)> pixel;
    const char* bitsPerComponent;
  };
  const Case cases[] = {
      {"lower index later, in a block and the tail", [](int x, int) -> BYTE { return x > 30 ? 0 : 215; }, "/BitsPerComponent 1"},
      {"second colour only in the tail", [](int x, int y) -> BYTE { return x >= 40 && y % 3 == 0 ? 215 : 4; }, "/BitsPerComponent 1"},
      {"a third colour at the last pixel", [](int x, int y) -> BYTE { return x == 44 && y == 5 ? 9 : x % 2 ? 0 : 215; }, "/BitsPerComponent 8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectGreyPictureExact("two", c.pixel, c.bitsPerComponent);
  }
}

TEST_F(PrinterDcTest, ADocumentIsOnePdfWithOnePagePerStartPage) {
  const std::string pdf = Pdf("pages");
  DEVMODEA dm = gdi_test::DevMode(DM_ORIENTATION);
  dm.dmOrientation = DMORIENT_LANDSCAPE;
  HDC dc = platform::CreatePrinterDC(platform::GenericPdfDevice(300), &dm, pdf);
  DOCINFOA doc{sizeof(DOCINFOA), "three pages", nullptr, nullptr, 0};
  EXPECT_EQ(StartPage(dc), SP_ERROR);  // no document yet
  const int job = StartDocA(dc, &doc);
  EXPECT_GT(job, 0);
  EXPECT_EQ(StartDocA(dc, &doc), SP_ERROR);  // one at a time
  for (int i = 0; i < 3; ++i) {
    ASSERT_GT(StartPage(dc), 0);
    ASSERT_GT(EndPage(dc), 0);
  }
  EXPECT_FALSE(std::filesystem::exists(pdf));  // nothing shows before the end
  ASSERT_GT(EndDoc(dc), 0);
  testing_support::GreyRaster first = testing_support::RasterisePage(pdf, 72, 1);
  EXPECT_EQ(testing_support::RasterisePage(pdf, 72, 3).width, 792);
  EXPECT_EQ(testing_support::RasterisePage(pdf, 72, 4).width, 0);  // three pages, no more
  EXPECT_EQ(first.width, 792);  // landscape Letter in points
  EXPECT_EQ(first.height, 612);
  EXPECT_NE(testing_support::ReadFile(pdf).find("three pages"), std::string::npos);  // the title

  // An aborted document leaves nothing; a document may name its own file.
  std::filesystem::remove(pdf);
  ASSERT_GT(StartDocA(dc, &doc), 0);
  ASSERT_GT(StartPage(dc), 0);
  EXPECT_EQ(AbortDoc(dc), 1);
  EXPECT_FALSE(std::filesystem::exists(pdf));
  EXPECT_FALSE(std::filesystem::exists(pdf + ".part"));
  const std::string other = Pdf("other");
  DOCINFOA toFile{sizeof(DOCINFOA), "to a file", other.c_str(), nullptr, 0};
  ASSERT_GT(StartDocA(dc, &toFile), 0);
  ASSERT_GT(StartPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);  // ends the open page too
  EXPECT_TRUE(std::filesystem::exists(other));
  DeleteDC(dc);
}

// A document whose file stops taking bytes (here past 3000) fails at the
// latest at the end of the page that did not fit, and at its end; nothing of
// it stays.
TEST_F(PrinterDcTest, ADocumentThatDoesNotFitFailsAndLeavesNothing) {
  const std::string pdf = Pdf("full");
  HDC dc = platform::CreatePrinterDC(platform::GenericPdfDevice(300), nullptr, pdf);
  DOCINFOA doc{sizeof(DOCINFOA), "full", nullptr, nullptr, 0};
  ASSERT_GT(StartDocA(dc, &doc), 0);
  // Small pages of a few hundred bytes each, so that the file fills up
  // among the pieces the writer gathers.
  Info info = MakeInfo(8, 8, 24);
  const std::vector<BYTE> pixels(8 * 8 * 3, 0x80);
  int endedPages = 0, failedPage = 0, ended = 0;
  {
    testing_support::FileSizeLimit full(3000);
    for (int page = 1; page <= 40 && failedPage == 0; ++page) {
      StartPage(dc);
      StretchDIBits(dc, page, page, 8, 8, 0, 0, 8, 8, pixels.data(), info.get(), DIB_RGB_COLORS, SRCCOPY);
      if (EndPage(dc) > 0)
        ++endedPages;
      else
        failedPage = page;
    }
    ended = EndDoc(dc);
  }
  DeleteDC(dc);
  EXPECT_GT(endedPages, 1) << "the first pages fit";
  EXPECT_GT(failedPage, 0) << "a page that did not fit failed";
  EXPECT_LE(ended, 0);
  EXPECT_FALSE(std::filesystem::exists(pdf));
  EXPECT_FALSE(std::filesystem::exists(pdf + ".part"));
}

TEST_F(PrinterDcTest, DrawingOutsideAPageFails) {
  HDC dc = platform::CreatePrinterDC(platform::GenericPdfDevice(300), nullptr, Pdf("outside"));
  Info info = MakeInfo(1, 1, 24);
  const BYTE pixel[4] = {};
  EXPECT_EQ(StretchDIBits(dc, 0, 0, 1, 1, 0, 0, 1, 1, pixel, info.get(), DIB_RGB_COLORS, SRCCOPY), 0);
  EXPECT_FALSE(TextOutA(dc, 0, 0, "x", 1));
  DeleteDC(dc);
}

TEST_F(PrinterDcTest, OnlyABandingDeviceAnswersNextBand) {
  int nextBand = NEXTBAND;
  platform::DeviceDescription device = platform::GenericPdfDevice(300);
  HDC plain = platform::CreatePrinterDC(device, nullptr, Pdf("plain"));
  EXPECT_EQ(Escape(plain, QUERYESCSUPPORT, sizeof(int), reinterpret_cast<LPCSTR>(&nextBand), nullptr), 0);
  DeleteDC(plain);

  device.bandHeight = 1000;
  HDC dc = platform::CreatePrinterDC(device, nullptr, Pdf("bands"));
  EXPECT_EQ(Escape(dc, QUERYESCSUPPORT, sizeof(int), reinterpret_cast<LPCSTR>(&nextBand), nullptr), 1);
  EXPECT_TRUE(GetDeviceCaps(dc, RASTERCAPS) & RC_BANDING);
  DOCINFOA doc{sizeof(DOCINFOA), "bands", nullptr, nullptr, 0};
  StartDocA(dc, &doc);
  StartPage(dc);
  std::vector<RECT> bands;
  for (RECT r{}; Escape(dc, NEXTBAND, 0, nullptr, &r) > 0 && !IsRectEmpty(&r);) bands.push_back(r);
  ASSERT_EQ(bands.size(), 4u);  // 3150 printable rows
  EXPECT_EQ(bands[0].top, 0);
  EXPECT_EQ(bands[3].top, 3000);
  EXPECT_EQ(bands[3].bottom, 3150);
  EXPECT_EQ(bands[3].right, 2400);
  EndPage(dc);
  EndDoc(dc);
  DeleteDC(dc);
}

TEST(Fonts, FaceNamesResolveToTheLiberationFaces) {
  EXPECT_EQ(platform::ResolvedFontFamily("Times New Roman"), "Liberation Serif");
  EXPECT_EQ(platform::ResolvedFontFamily("Arial"), "Liberation Sans");
  EXPECT_EQ(platform::ResolvedFontFamily("Courier New"), "Liberation Mono");
}

TEST_F(PrinterDcTest, TextHasItsCellHeightAndTurnsWithTheEscapement) {
  const std::string pdf = Pdf("text");
  HDC dc = platform::CreatePrinterDC(platform::GenericPdfDevice(300), nullptr, pdf);
  LOGFONTA lf{};
  lf.lfHeight = MulDiv(GetDeviceCaps(dc, LOGPIXELSY), 15, 72);  // 15 points, as a cell height
  lf.lfWeight = FW_NORMAL;
  lf.lfOutPrecision = OUT_TT_PRECIS;
  std::strcpy(lf.lfFaceName, "Times New Roman");
  HFONT upright = CreateFontIndirectA(&lf);
  lf.lfEscapement = lf.lfOrientation = 900;
  HFONT upwards = CreateFontIndirectA(&lf);

  HGDIOBJ old = SelectObject(dc, upright);
  SIZE label{}, longer{};
  ASSERT_TRUE(GetTextExtentPoint32A(dc, "Savings 50%", 11, &label));
  ASSERT_TRUE(GetTextExtentPoint32A(dc, "Savings 50% and more", 20, &longer));
  EXPECT_EQ(label.cy, lf.lfHeight);
  EXPECT_GT(longer.cx, label.cx);
  EXPECT_GT(label.cx, label.cy);

  DOCINFOA doc{sizeof(DOCINFOA), "text", nullptr, nullptr, 0};
  StartDocA(dc, &doc);
  StartPage(dc);
  SelectObject(dc, upwards);
  SetTextColor(dc, RGB(128, 128, 128));
  EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
  // Runs upwards from (400, 1000); the cell lies to the right of x.
  ASSERT_TRUE(TextOutA(dc, 400, 1000, "Savings 50%", 11));
  EndPage(dc);
  EndDoc(dc);
  EXPECT_EQ(SelectObject(dc, old), upwards);
  EXPECT_TRUE(DeleteObject(upright));
  EXPECT_TRUE(DeleteObject(upwards));
  const int offset = GetDeviceCaps(dc, PHYSICALOFFSETX);
  DeleteDC(dc);

  testing_support::GreyRaster page = testing_support::RasterisePage(pdf, 300);
  int minX = page.width, maxX = -1, minY = page.height, maxY = -1;
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x)
      if (page.At(x, y) < 250) {
        EXPECT_GE(page.At(x, y), 120);  // grey ink, no black
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
      }
  ASSERT_GE(maxX, 0);
  EXPECT_GE(minX, offset + 400);
  EXPECT_LE(maxX, offset + 400 + label.cy);
  EXPECT_LE(maxY, offset + 1000);
  EXPECT_GE(minY, offset + 1000 - label.cx - 2);
  EXPECT_GT(maxY - minY, 3 * (maxX - minX));  // tall and narrow: turned
}

TEST(MemoryDcText, OpaqueTextFillsItsCellWithTheBackground) {
  Info info = MakeInfo(200, -60, 24);
  BYTE* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, info.get(), DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
  std::memset(bits, 255, DibRowBytes(200, 24) * 60);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  LOGFONTA lf{};
  lf.lfHeight = -20;
  std::strcpy(lf.lfFaceName, "Arial");
  HFONT font = CreateFontIndirectA(&lf);
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetBkColor(dc, RGB(0, 0, 255));
  ASSERT_TRUE(TextOutA(dc, 10, 10, "Hi", 2));
  SIZE extent{};
  GetTextExtentPoint32A(dc, "Hi", 2, &extent);
  const BYTE* cellCorner = bits + 11 * DibRowBytes(200, 24) + 3 * 11;
  EXPECT_EQ(cellCorner[0], 255);  // blue background
  EXPECT_EQ(cellCorner[2], 0);
  const BYTE* outside = bits + 11 * DibRowBytes(200, 24) + 3 * (10 + extent.cx + 3);
  EXPECT_EQ(outside[2], 255);  // beyond the cell: untouched
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBitmap);
  DeleteObject(font);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

}  // namespace
