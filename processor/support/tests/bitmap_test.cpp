// The packed copy of a bitmap: its colour table's darkest and brightest
// entries, the tables of its own sizes, bit fields and device-dependent
// bitmaps as 24-bit pixels.
#include "support/bitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "platform/gdi_bitmap.h"
#include "support/runtime_error.h"
#include "testing/dib_section.h"
#include "testing/machine_root_fixture.h"

using namespace win;

namespace {

RGBQUAD Rgb(BYTE red, BYTE green, BYTE blue) { return RGBQUAD{blue, green, red, 0}; }

// A bitmap asks the machine's Windows version: a machine root of the test's own.
class Bitmap : public ::testing::Test {
  testing_support::TempMachineRoot root_;
};

}  // namespace

// The first entry of the smallest brightness is black, the first of the
// greatest white; nothing is brighter than black, so an all-black table has
// no white entry.
TEST_F(Bitmap, BlackAndWhiteAreTheFirstDarkestAndBrightestEntries) {
  struct Case {
    const char* what;
    std::vector<RGBQUAD> table;
    int black, white;
  } cases[] = {
      {"black, white", {Rgb(0, 0, 0), Rgb(255, 255, 255)}, 0, 1},
      {"all black", std::vector<RGBQUAD>(256, Rgb(0, 0, 0)), 0, -1},
      {"ties", {Rgb(90, 90, 90), Rgb(255, 255, 255), Rgb(0, 0, 0), Rgb(255, 255, 255), Rgb(0, 0, 0)}, 2, 1},
      {"equal means of other colours", {Rgb(30, 0, 0), Rgb(0, 30, 0), Rgb(10, 10, 10)}, 0, 0},
      {"no entries", {}, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CBitmap::GetBlackIndex(c.table.data(), static_cast<int>(c.table.size())), c.black);
    EXPECT_EQ(CBitmap::GetWhiteIndex(c.table.data(), static_cast<int>(c.table.size())), c.white);
  }
  EXPECT_EQ(CBitmap::GetBlackIndex(nullptr, 2), -1);
  EXPECT_EQ(CBitmap::GetWhiteIndex(nullptr, 2), -1);
}

// A palette section's copy holds its table: as many entries as the header
// says it uses, or all its depth allows when it says 0.
TEST_F(Bitmap, APaletteSectionsCopyHoldsItsTableAndItsBlackAndWhite) {
  struct Case {
    const char* what;
    WORD bitCount;
    RGBQUAD (*color)(int);
    int entries, black, white;
  } cases[] = {
      {"1 bit, black and white", 1, [](int i) { return i == 0 ? Rgb(0, 0, 0) : Rgb(255, 255, 255); }, 2, 0, 1},
      {"1 bit, white first", 1, [](int i) { return i == 0 ? Rgb(255, 255, 255) : Rgb(0, 0, 0); }, 2, 1, 0},
      {"8 bits, all black", 8, [](int) { return Rgb(0, 0, 0); }, 256, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    void* bits = nullptr;
    HBITMAP section = testing_support::DibSection(5, 3, c.bitCount, &bits, c.color);
    ASSERT_NE(section, nullptr);
    CBitmap copy(section);
    EXPECT_EQ(copy.GetHeader()->biClrUsed, 0u);
    EXPECT_EQ(copy.GetBits(), reinterpret_cast<const BYTE*>(copy.GetInfo()) + 40 + c.entries * 4);
    const auto* table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(copy.GetInfo()) + 40);
    for (int i = 0; i < c.entries; ++i) {
      const RGBQUAD expected = c.color(i);
      EXPECT_EQ(std::memcmp(&table[i], &expected, sizeof expected), 0) << i;
    }
    EXPECT_EQ(copy.GetBlackIndex(), c.black);
    EXPECT_EQ(copy.GetWhiteIndex(), c.white);
    int count = -1;
    std::unique_ptr<RGBQUAD[]> own(CBitmap::GetDIBColorTable(section, count));
    EXPECT_EQ(count, c.entries);
    EXPECT_NE(own, nullptr);
    DeleteObject(section);
  }
}

// A 32-bit bit-field section becomes a 24-bit DIB without colour table, its
// pixels read through its masks.
TEST_F(Bitmap, ABitFieldSectionBecomesTwentyFourBitPixels) {
  struct {
    BITMAPINFOHEADER header;
    DWORD masks[3];
  } info{{sizeof(BITMAPINFOHEADER), 2, 1, 1, 32, BI_BITFIELDS, 0, 0, 0, 0, 0},
         {0x000000FF, 0x0000FF00, 0x00FF0000}};  // red in the low byte: not the usual order
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(section, nullptr);
  const DWORD pixels[2] = {0x00332211, 0x00FFFFFF};
  std::memcpy(bits, pixels, sizeof pixels);
  CBitmap copy(section);
  ASSERT_NE(copy.GetHeader(), nullptr);
  EXPECT_EQ(copy.GetHeader()->biBitCount, 24);
  EXPECT_EQ(copy.GetHeader()->biCompression, BI_RGB);
  EXPECT_EQ(copy.GetBits(), reinterpret_cast<const BYTE*>(copy.GetInfo()) + 40);
  const BYTE expected[6] = {0x33, 0x22, 0x11, 0xFF, 0xFF, 0xFF};  // blue, green, red
  EXPECT_EQ(std::memcmp(copy.GetBits(), expected, sizeof expected), 0);
  EXPECT_EQ(copy.GetWhiteIndex(), -1);
  int count = -1;
  EXPECT_EQ(CBitmap::GetDIBColorTable(section, count), nullptr);
  EXPECT_EQ(count, 0);
  DeleteObject(section);
}

// A device-dependent bitmap of width 3 gives 24-bit rows of 12 bytes (9
// bytes of pixels and 3 of padding), bottom-up.
TEST_F(Bitmap, ADeviceDependentBitmapGivesPaddedBottomUpRows) {
  const BYTE top[3][4] = {{3, 2, 1, 0}, {6, 5, 4, 0}, {9, 8, 7, 0}};  // blue, green, red, unused
  const BYTE bottom[3][4] = {{12, 11, 10, 0}, {15, 14, 13, 0}, {18, 17, 16, 0}};
  BYTE pixels[2][3][4];
  std::memcpy(pixels[0], top, sizeof top);
  std::memcpy(pixels[1], bottom, sizeof bottom);
  HBITMAP bitmap = CreateBitmap(3, 2, 1, 32, pixels);
  ASSERT_NE(bitmap, nullptr);
  CBitmap copy(bitmap);
  ASSERT_NE(copy.GetHeader(), nullptr);
  EXPECT_EQ(copy.GetHeader()->biBitCount, 24);
  EXPECT_EQ(copy.GetHeader()->biHeight, 2);
  const BYTE expected[24] = {12, 11, 10, 15, 14, 13, 18, 17, 16, 0, 0, 0, 3, 2, 1, 6, 5, 4, 9, 8, 7, 0, 0, 0};
  EXPECT_EQ(std::memcmp(copy.GetBits(), expected, sizeof expected), 0);
  DeleteObject(bitmap);
}

// A conversion that fails leaves no block behind, neither the one held
// before nor a part of the new one.
TEST_F(Bitmap, AFailedConversionHoldsNoBlock) {
  HBITMAP device = CreateBitmap(3, 2, 1, 32, nullptr);
  ASSERT_NE(device, nullptr);
  const struct {
    const char* what;
    std::function<void(CBitmap&)> convert;
  } cases[] = {
      {"no section", [&](CBitmap& b) { b.CopyDIBSection(device); }},
      {"no handle as a section", [](CBitmap& b) { b.CopyDIBSection(nullptr); }},
      {"no handle as a bitmap", [](CBitmap& b) { b.DDBToDIB(nullptr, nullptr); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CBitmap copy(device);
    ASSERT_NE(copy.GetInfo(), nullptr);
    EXPECT_THROW(c.convert(copy), CRuntimeError);
    EXPECT_EQ(copy.GetInfo(), nullptr);
    EXPECT_EQ(copy.GetBits(), nullptr);
  }
  DeleteObject(device);
}
