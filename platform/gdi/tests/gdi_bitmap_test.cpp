// DIB sections, device-dependent bitmaps, format conversion, colour tables
// and transfers into memory DCs.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "gdi_test_support.h"
#include "platform/errors.h"
#include "platform/gdi.h"

using namespace win;
using gdi_test::Info;
using gdi_test::MakeInfo;

namespace {

struct SectionCase {
  int bitCount;
  bool topDown;
};

class DibSectionFormats : public ::testing::TestWithParam<SectionCase> {};

TEST_P(DibSectionFormats, GetObjectReportsTheSectionAsCreated) {
  const auto [bitCount, topDown] = GetParam();
  Info info = MakeInfo(13, topDown ? -7 : 7, bitCount);
  if (bitCount <= 8) gdi_test::GreyTable(info);
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, info.get(), DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(bitmap, nullptr);
  ASSERT_NE(bits, nullptr);

  DIBSECTION ds{};
  ASSERT_EQ(GetObject(bitmap, sizeof(ds), &ds), static_cast<int>(sizeof(DIBSECTION)));
  EXPECT_EQ(ds.dsBm.bmWidth, 13);
  EXPECT_EQ(ds.dsBm.bmHeight, 7);  // always positive
  EXPECT_EQ(ds.dsBm.bmWidthBytes, static_cast<LONG>(((13 * bitCount + 31) & ~31) / 8));  // whole 32-bit words
  EXPECT_EQ(ds.dsBm.bmBitsPixel, bitCount);
  EXPECT_EQ(ds.dsBm.bmBits, bits);
  EXPECT_EQ(ds.dsBmih.biHeight, topDown ? -7 : 7);  // the sign says the row order
  EXPECT_EQ(ds.dsBmih.biSizeImage, static_cast<DWORD>(ds.dsBm.bmWidthBytes * 7));

  BITMAP bm{};
  EXPECT_EQ(GetObject(bitmap, sizeof(bm), &bm), static_cast<int>(sizeof(BITMAP)));
  EXPECT_EQ(GetObject(bitmap, 0, nullptr), static_cast<int>(sizeof(DIBSECTION)));
  EXPECT_TRUE(DeleteObject(bitmap));
}

INSTANTIATE_TEST_SUITE_P(Depths, DibSectionFormats,
                         ::testing::Values(SectionCase{1, false}, SectionCase{4, true}, SectionCase{8, false},
                                           SectionCase{8, true}, SectionCase{24, false}, SectionCase{24, true},
                                           SectionCase{32, false}, SectionCase{32, true}));

TEST(DeviceDependentBitmap, IsNoDibSectionAndConvertsToThreeByteRowsPaddedToWords) {
  HDC screen = GetDC(nullptr);
  HBITMAP ddb = CreateCompatibleBitmap(screen, 3, 2);
  ASSERT_NE(ddb, nullptr);
  DIBSECTION ds{};
  // A short read: the handle is no DIB section.
  EXPECT_EQ(GetObject(ddb, sizeof(ds), &ds), static_cast<int>(sizeof(BITMAP)));
  EXPECT_EQ(ds.dsBm.bmBits, nullptr);

  Info info = MakeInfo(3, 2, 24);
  std::vector<BYTE> rows(2 * 12, 0xEE);
  EXPECT_EQ(GetDIBits(screen, ddb, 0, 2, rows.data(), info.get(), DIB_RGB_COLORS), 2);
  EXPECT_EQ(info.header.biSizeImage, 24u);  // 3 × 24 bits = 72 bits, padded to 96
  EXPECT_EQ(rows[0], 0);                    // a new bitmap is black
  ReleaseDC(nullptr, screen);
  DeleteObject(ddb);
}

TEST(GetDIBits, ConvertsPaletteAndMaskedPixelsInEitherRowOrder) {
  HDC screen = GetDC(nullptr);
  // 2 × 2, 8 bits: top row (red, green), bottom row (blue, white).
  Info info = MakeInfo(2, 2, 8);
  info.header.biClrUsed = 4;
  info.colors[0] = {0, 0, 255, 0};
  info.colors[1] = {0, 255, 0, 0};
  info.colors[2] = {255, 0, 0, 0};
  info.colors[3] = {255, 255, 255, 0};
  BYTE* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, info.get(), DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
  ASSERT_NE(bitmap, nullptr);
  // Bottom-up: memory row 0 is the bottom row.
  bits[0] = 2, bits[1] = 3, bits[4] = 0, bits[5] = 1;

  Info topDown = MakeInfo(2, -2, 32);
  DWORD out[4] = {};
  ASSERT_EQ(GetDIBits(screen, bitmap, 0, 2, out, topDown.get(), DIB_RGB_COLORS), 2);
  EXPECT_EQ(out[0], 0x00FF0000u);  // top-left red
  EXPECT_EQ(out[1], 0x0000FF00u);
  EXPECT_EQ(out[2], 0x000000FFu);  // bottom-left blue
  EXPECT_EQ(out[3], 0x00FFFFFFu);

  // The same through a 16-bit 5-6-5 target and back into a masked 32-bit one.
  Info rgb565 = MakeInfo(2, 2, 16, BI_BITFIELDS);
  gdi_test::SetMasks(rgb565, 0xF800, 0x07E0, 0x001F);
  WORD packed[4] = {};
  ASSERT_EQ(GetDIBits(screen, bitmap, 0, 2, packed, rgb565.get(), DIB_RGB_COLORS), 2);
  EXPECT_EQ(packed[0], 0x001F);  // bottom-left blue
  EXPECT_EQ(packed[2], 0xF800);  // top-left red

  Info swapped = MakeInfo(2, 2, 32, BI_BITFIELDS);
  gdi_test::SetMasks(swapped, 0x000000FF, 0x0000FF00, 0x00FF0000);  // red in the low byte
  DWORD* swappedBits = nullptr;
  HBITMAP masked =
      CreateDIBSection(screen, swapped.get(), DIB_RGB_COLORS, reinterpret_cast<void**>(&swappedBits), nullptr, 0);
  ASSERT_NE(masked, nullptr);
  ASSERT_EQ(SetDIBits(screen, masked, 0, 2, packed, rgb565.get(), DIB_RGB_COLORS), 2);
  EXPECT_EQ(swappedBits[2], 0x000000FFu);  // red, where this layout keeps it
  EXPECT_EQ(swappedBits[0], 0x00FF0000u);  // blue

  DeleteObject(bitmap);
  DeleteObject(masked);
  ReleaseDC(nullptr, screen);
}

// The caller's buffer holds the rows its own header describes, whatever
// `lines` asks for.
TEST(GetDIBits, CopiesNoMoreRowsThanTheCallersHeaderHolds) {
  HDC screen = GetDC(nullptr);
  Info info = MakeInfo(4, 8, 32);
  HBITMAP bitmap = CreateDIBSection(screen, info.get(), DIB_RGB_COLORS, nullptr, nullptr, 0);
  ASSERT_NE(bitmap, nullptr);
  Info two = MakeInfo(4, -2, 32);
  std::vector<DWORD> rows(4 * 2);  // exactly two rows: a row more would overflow it
  EXPECT_EQ(GetDIBits(screen, bitmap, 0, 8, rows.data(), two.get(), DIB_RGB_COLORS), 2);
  DeleteObject(bitmap);
  ReleaseDC(nullptr, screen);
}

TEST(SetDIBits, TakesTheNearestColourOfAPaletteSection) {
  Info grey = MakeInfo(4, 1, 8);
  gdi_test::GreyTable(grey);
  BYTE* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, grey.get(), DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
  ASSERT_NE(bitmap, nullptr);
  Info rgb = MakeInfo(4, 1, 24);
  const BYTE row[12] = {0, 0, 0, 10, 10, 10, 200, 200, 201, 255, 255, 255};
  ASSERT_EQ(SetDIBits(nullptr, bitmap, 0, 1, row, rgb.get(), DIB_RGB_COLORS), 1);
  EXPECT_EQ(bits[0], 0);
  EXPECT_EQ(bits[1], 10);
  EXPECT_EQ(bits[2], 200);
  EXPECT_EQ(bits[3], 255);
  DeleteObject(bitmap);
}

TEST(CreateDIBSection, RefusesHeadersThatLie) {
  struct Case {
    const char* what;
    Info info;
  };
  std::vector<Case> cases;
  cases.push_back({"seven bits", MakeInfo(4, 4, 7)});
  cases.push_back({"zero width", MakeInfo(0, 4, 8)});
  cases.push_back({"negative width", MakeInfo(-4, 4, 8)});
  cases.push_back({"zero height", MakeInfo(4, 0, 8)});
  Info tooManyColours = MakeInfo(4, 4, 4);
  tooManyColours.header.biClrUsed = 17;
  cases.push_back({"17 colours for 4 bits", tooManyColours});
  Info overlapping = MakeInfo(4, 4, 32, BI_BITFIELDS);
  gdi_test::SetMasks(overlapping, 0xFF0000, 0x01FF00, 0xFF);
  cases.push_back({"overlapping masks", overlapping});
  Info holes = MakeInfo(4, 4, 16, BI_BITFIELDS);
  gdi_test::SetMasks(holes, 0xF00F, 0x0F00, 0x00F0);
  cases.push_back({"a mask with a hole", holes});
  Info wide = MakeInfo(4, 4, 16, BI_BITFIELDS);
  gdi_test::SetMasks(wide, 0x1F0000, 0x07E0, 0x001F);
  cases.push_back({"a mask beyond 16 bits", wide});
  cases.push_back({"bit masks on 8 bits", MakeInfo(4, 4, 8, BI_BITFIELDS)});
  cases.push_back({"run-length compression", MakeInfo(4, 4, 8, BI_RLE8)});
  cases.push_back({"width times height overflows", MakeInfo(0x7FFFFFFF, 0x7FFFFFFF, 32)});
  cases.push_back({"more than 2 GiB of pixels", MakeInfo(65536, 65536, 32)});
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    void* bits = reinterpret_cast<void*>(1);
    SetLastError(0);
    EXPECT_EQ(CreateDIBSection(nullptr, c.info.get(), DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(bits, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
}

TEST(MemoryDc, SelectsOneBitmapAndReadsItsColourTable) {
  Info info = MakeInfo(8, 8, 1);
  info.colors[0] = {0, 0, 0, 0};
  info.colors[1] = {255, 255, 255, 0};
  HBITMAP bitmap = CreateDIBSection(nullptr, info.get(), DIB_RGB_COLORS, nullptr, nullptr, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  HDC other = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(GetObjectType(old), OBJ_BITMAP);

  RGBQUAD table[256];
  ASSERT_EQ(GetDIBColorTable(dc, 0, 256, table), 2u);
  EXPECT_EQ(table[1].rgbRed, 255);
  const RGBQUAD red{0, 0, 255, 0};
  EXPECT_EQ(SetDIBColorTable(dc, 1, 1, &red), 1u);
  ASSERT_EQ(GetDIBColorTable(dc, 1, 1, table), 1u);
  EXPECT_EQ(table[0].rgbRed, 255);
  EXPECT_EQ(table[0].rgbGreen, 0);

  // A bitmap lives in one DC at a time and is not deleted while selected.
  EXPECT_EQ(SelectObject(other, bitmap), HGDI_ERROR);
  EXPECT_FALSE(DeleteObject(bitmap));
  EXPECT_EQ(SelectObject(dc, old), bitmap);
  EXPECT_TRUE(DeleteObject(bitmap));
  EXPECT_EQ(GetObject(bitmap, 0, nullptr), 0);  // a stale handle is refused, not followed
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  // A DC without a DIB section has no colour table.
  EXPECT_EQ(GetDIBColorTable(dc, 0, 256, table), 0u);
  DeleteDC(dc);
  DeleteDC(other);
}

TEST(MemoryDc, StretchDIBitsSamplesNearestPixelsAndCountsBottomUpRowsFromTheBottom) {
  // A 3 × 2 bottom-up 8-bit source: top row 1 2 3, bottom row 4 5 6.
  Info source = MakeInfo(3, 2, 8);
  gdi_test::GreyTable(source);
  const BYTE sourceBits[8] = {4, 5, 6, 0, 1, 2, 3, 0};
  Info target = MakeInfo(6, -4, 8);
  gdi_test::GreyTable(target);
  BYTE* out = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, target.get(), DIB_RGB_COLORS, reinterpret_cast<void**>(&out), nullptr, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);

  // Twice the size: every source pixel becomes a 2 × 2 block.
  EXPECT_EQ(StretchDIBits(dc, 0, 0, 6, 4, 0, 0, 3, 2, sourceBits, source.get(), DIB_RGB_COLORS, SRCCOPY), 2);
  const BYTE expected[4][6] = {{1, 1, 2, 2, 3, 3}, {1, 1, 2, 2, 3, 3}, {4, 4, 5, 5, 6, 6}, {4, 4, 5, 5, 6, 6}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(out[y * 8 + x], expected[y][x]) << x << "," << y;

  // The top row alone: for a bottom-up DIB ySrc counts from the bottom, so
  // the rectangle (0, 0)-(3, 1) of the picture is ySrc = height - bottom = 1.
  std::memset(out, 0, 32);
  EXPECT_EQ(StretchDIBits(dc, 0, 0, 3, 1, 0, 1, 3, 1, sourceBits, source.get(), DIB_RGB_COLORS, SRCCOPY), 1);
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[2], 3);

  // A negative destination width mirrors.
  std::memset(out, 0, 32);
  StretchDIBits(dc, 3, 0, -3, 1, 0, 1, 3, 1, sourceBits, source.get(), DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(out[0], 3);
  EXPECT_EQ(out[2], 1);
  EXPECT_EQ(StretchDIBits(dc, 0, 0, 3, 1, 0, 0, 3, 1, sourceBits, source.get(), DIB_RGB_COLORS, 0x00EE0086), GDI_ERROR);

  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bitmap);
}

// Coordinates at the ends of the int range transfer nothing, without
// overflowing on the way (std::abs(INT_MIN), xSrc + srcWidth).
TEST(MemoryDc, ExtremeCoordinatesTransferNothing) {
  Info source = MakeInfo(3, 2, 8);
  gdi_test::GreyTable(source);
  const BYTE sourceBits[8] = {4, 5, 6, 0, 1, 2, 3, 0};
  Info target = MakeInfo(4, -4, 8);
  gdi_test::GreyTable(target);
  BYTE* out = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, target.get(), DIB_RGB_COLORS, reinterpret_cast<void**>(&out), nullptr, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  constexpr int kMin = INT_MIN, kMax = INT_MAX;
  const int cases[][8] = {
      {0, 0, kMin, 4, 0, 0, 3, 2},        // destination width INT_MIN
      {0, 0, 4, 4, 0, 0, kMin, kMin},     // source sizes INT_MIN
      {kMax, 0, 4, 4, 0, 0, 3, 2},        // destination edge past INT_MAX
      {0, 0, 4, 4, kMax, kMax, 3, 2},     // source edge past INT_MAX
      {kMin, kMin, -4, -4, kMin, 0, -3, 2},  // starts below INT_MIN
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::vector<int>(c, c + 8)));
    std::memset(out, 0, 16);
    EXPECT_EQ(StretchDIBits(dc, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], sourceBits, source.get(),
                            DIB_RGB_COLORS, SRCCOPY),
              0);
    EXPECT_EQ(std::count(out, out + 16, 0), 16);
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bitmap);
}

TEST(Rectangles, IntersectAndMulDivFollowWindows) {
  RECT a{0, 0, 100, 100}, b{50, 75, 200, 80}, r{};
  EXPECT_TRUE(IntersectRect(&r, &a, &b));
  EXPECT_EQ(r.left, 50);
  EXPECT_EQ(r.bottom, 80);
  RECT c{100, 0, 150, 10};
  EXPECT_FALSE(IntersectRect(&r, &a, &c));
  EXPECT_TRUE(IsRectEmpty(&r));
  EXPECT_EQ(MulDiv(600, 15, 72), 125);
  EXPECT_EQ(MulDiv(5, 1, 2), 3);   // half away from zero
  EXPECT_EQ(MulDiv(-5, 1, 2), -3);
  EXPECT_EQ(MulDiv(1, 1, 0), -1);
}

}  // namespace
