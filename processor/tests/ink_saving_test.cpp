#include "processor/ink_saving.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "platform/gdi_bitmap.h"
#include "support/runtime_error.h"
#include "testing/dib_section.h"
#include "../src/thin_row.h"

using namespace win;

namespace {

// A DIB section filled with one value: 8 bits with a grey colour table, or 24 bits.
struct Page {
  Page(LONG width, LONG height, WORD bits, BYTE fill, bool topDown = false) : width(width), height(height) {
    void* pixels = nullptr;
    handle = testing_support::DibSection(width, topDown ? -height : height, bits, &pixels);
    bytes = static_cast<BYTE*>(pixels);
    rowBytes = DibRowBytes(width, bits);
    std::memset(bytes, fill, size_t(rowBytes) * height);
  }
  ~Page() { DeleteObject(handle); }
  BYTE* At(LONG memoryRow, LONG x, int bytesPerPixel = 1) { return bytes + memoryRow * rowBytes + x * bytesPerPixel; }
  HBITMAP handle;
  BYTE* bytes;
  LONG width, height;
  DWORD rowBytes;
};

size_t CountValue(Page& page, BYTE value) {
  size_t n = 0;
  for (LONG r = 0; r < page.height; ++r)
    for (LONG x = 0; x < page.width; ++x) n += *page.At(r, x) == value;
  return n;
}

}  // namespace

TEST(InkSaving, LevelsFollowThePercentageInStepsOfFive) {
  struct Case {
    int percent, level;
  } cases[] = {{-5, -1}, {0, -1}, {2, -1}, {3, 0}, {7, 0}, {8, 1}, {12, 1}, {50, 9}, {72, 13}, {73, 14}, {75, 14},
               {100, 14}};
  for (const auto& c : cases) EXPECT_EQ(SavingsLevel(c.percent), c.level) << c.percent;
}

TEST(InkSaving, EveryLevelRemovesExactlyItsShareOfABlackPage) {
  for (int level = 0; level <= 14; ++level) {
    Page page(40, 8, 8, 0);  // 40 columns and 8 rows: whole periods of every mask
    ThinPageBitmap(page.handle, 5 * (level + 1), false, false, nullptr, 0);
    EXPECT_EQ(CountValue(page, 255), size_t(40 * 8 * 5 * (level + 1) / 100)) << "level " << level;
  }
}

TEST(InkSaving, FiftyPercentIsACheckerboardInMemoryRows) {
  for (bool topDown : {false, true}) {
    Page page(13, 7, 8, 0, topDown);
    ThinPageBitmap(page.handle, 50, false, false, nullptr, 0);
    for (LONG r = 0; r < page.height; ++r)
      for (LONG x = 0; x < page.width; ++x)
        ASSERT_EQ(*page.At(r, x), (r + x) % 2 == 0 ? 255 : 0) << r << "," << x;
  }
}

TEST(InkSaving, ARegionOfOnePixelProtectsExactlyThatPixel) {
  Page page(200, 100, 8, 0);
  micr::MicrLineRegion region{100, 50, 100, 50};
  ThinPageBitmap(page.handle, 100, false, false, &region, 1);
  Page reference(200, 100, 8, 0);
  ThinPageBitmap(reference.handle, 100, false, false, nullptr, 0);
  const LONG memoryRow = page.height - 1 - 50;
  for (LONG r = 0; r < page.height; ++r)
    for (LONG x = 0; x < page.width; ++x) {
      BYTE expected = (r == memoryRow && x == 100) ? 0 : *reference.At(r, x);
      ASSERT_EQ(*page.At(r, x), expected) << r << "," << x;
    }
}

TEST(InkSaving, RegionsBeyondThePageAndEnhancedLinesAreHandled) {
  Page page(20, 10, 8, 100);  // mid grey, darker than the threshold (255 - 0) / 2
  micr::MicrLineRegion regions[] = {{-5, -5, 4, 30}, {18, 2, 40, 3}};
  ThinPageBitmap(page.handle, 75, false, true, regions, 2);
  for (LONG r = 0; r < page.height; ++r)
    for (LONG x = 0; x < page.width; ++x) {
      LONG t = page.height - 1 - r;
      bool kept = x <= 4 || (x >= 18 && t >= 2 && t <= 3);
      if (kept) ASSERT_EQ(*page.At(r, x), 0) << "protected pixels are printed black";
      else ASSERT_TRUE(*page.At(r, x) == 100 || *page.At(r, x) == 255);
    }
}

// Ghostscript's 256-colour palette: a 6 × 6 × 6 colour cube (steps of 51,
// red slowest), then black.
RGBQUAD ColourCube(int i) {
  if (i >= 216) return {0, 0, 0, 0};
  return {BYTE(i % 6 * 51), BYTE(i / 6 % 6 * 51), BYTE(i / 36 * 51), 0};
}
constexpr BYTE Cube(int r, int g, int b) { return BYTE(r / 51 * 36 + g / 51 * 6 + b / 51); }

// The check line is darkened by colour: colours darker than the midpoint of
// white and black print black, every other colour keeps its index, however
// low the index of a bright tint.
TEST(InkSaving, EnhancedLinesDarkenDarkColoursNotLowPaletteIndices) {
  struct Case {
    const char* name;
    BYTE before, after;
  } cases[] = {
      {"bright cyan", Cube(0, 255, 255), Cube(0, 255, 255)},
      {"light cyan", Cube(51, 204, 255), Cube(51, 204, 255)},
      {"green", Cube(102, 255, 102), Cube(102, 255, 102)},
      {"light grey", Cube(204, 204, 204), Cube(204, 204, 204)},
      {"mid grey", Cube(153, 153, 153), Cube(153, 153, 153)},
      {"dark grey", Cube(102, 102, 102), 0},
      {"dark blue", Cube(0, 0, 102), 0},
      {"navy green", Cube(0, 102, 51), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    void* pixels = nullptr;
    HBITMAP bitmap = testing_support::DibSection(8, 4, 8, &pixels, ColourCube);
    std::memset(pixels, c.before, DibRowBytes(8, 8) * 4);
    micr::MicrLineRegion everything{0, 0, 7, 3};
    ThinPageBitmap(bitmap, 75, false, true, &everything, 1);
    for (int i = 0; i < 8 * 4; ++i) ASSERT_EQ(static_cast<BYTE*>(pixels)[i], c.after);
    DeleteObject(bitmap);
  }
}

TEST(InkSaving, InkRecordsOfWhiteAndBlackPages) {
  struct Case {
    BYTE fill;
    int percent;
    PageInkRecord expected;
  } cases[] = {
      {255, 50, {0, 0, 0, 0, 0, 0, 0, 0}},
      {0, 50, {0, 0, 0, 0, 0, 0, 10000, 5000}},
      {0, 75, {0, 0, 0, 0, 0, 0, 10000, 2500}},
      {0, 5, {0, 0, 0, 0, 0, 0, 10000, 9500}},
  };
  for (const auto& c : cases) {
    Page page(40, 8, 8, c.fill);
    auto record = ThinPageBitmap(page.handle, c.percent, true, false, nullptr, 0);
    ASSERT_TRUE(record);
    EXPECT_EQ(*record, c.expected) << int(c.fill) << " at " << c.percent;
  }
}

// The record of a mixed page (runs of paper, of black and of grey, noise,
// a protected region, a width of no whole blocks) is the ink of the page
// before and after, counted pixel by pixel.
TEST(InkSaving, InkRecordsCountEveryPixelOfAMixedPage) {
  Page page(203, 37, 8, 255);
  std::mt19937 random(5);
  for (LONG r = 0; r < page.height; ++r)
    for (LONG x = 0; x < page.width; ++x) {
      BYTE& p = *page.At(r, x);
      switch (r % 4) {
        case 0: break;                                                          // paper
        case 1: p = x < 150 ? 0 : 128; break;                                   // black, then grey
        case 2: p = static_cast<BYTE>(random() % 3 == 0 ? random() % 256 : 255); break;  // noise
        case 3: p = x % 64 < 40 ? 60 : 255; break;                              // runs across blocks
      }
    }
  auto histogram = [&page] {
    std::vector<double> counts(256);
    for (LONG r = 0; r < page.height; ++r)
      for (LONG x = 0; x < page.width; ++x) ++counts[*page.At(r, x)];
    return counts;
  };
  const std::vector<double> before = histogram();
  micr::MicrLineRegion region{10, 5, 120, 9};
  auto record = ThinPageBitmap(page.handle, 75, true, false, &region, 1);
  ASSERT_TRUE(record);
  const std::vector<double> after = histogram();
  // Removed pixels turn to paper (index 255, no ink): what left index i is gone.
  double all = 0, gone = 0;
  for (int i = 0; i < 256; ++i) {
    double c, m, y, k;
    RgbToCmyk(i, i, i, c, m, y, k);
    all += before[i] * k;
    gone += (i == 255 ? 0 : before[i] - after[i]) * k;
  }
  const double pixels = double(page.width) * page.height;
  EXPECT_EQ(record->OriginalBlack, static_cast<int32_t>(10000.0 * all / pixels));
  EXPECT_EQ(record->ActualBlack, static_cast<int32_t>(10000.0 * (all - gone) / pixels));
  EXPECT_LT(record->ActualBlack, record->OriginalBlack);
}

TEST(InkSaving, NoSavingTouchesNothingAndGivesNoRecord) {
  Page page(16, 4, 8, 0);
  EXPECT_EQ(ThinPageBitmap(page.handle, 2, true, true, nullptr, 0), nullptr);
  EXPECT_EQ(CountValue(page, 0), 64u);
}

TEST(InkSaving, TwentyFourBitPagesAreThinnedWithoutARecord) {
  Page page(8, 4, 24, 0);
  EXPECT_EQ(ThinPageBitmap(page.handle, 50, true, false, nullptr, 0), nullptr);
  for (LONG r = 0; r < 4; ++r)
    for (LONG x = 0; x < 8; ++x) {
      BYTE* p = page.At(r, x, 3);
      BYTE expected = (r + x) % 2 == 0 ? 255 : 0;
      ASSERT_TRUE(p[0] == expected && p[1] == expected && p[2] == expected);
    }
}

TEST(InkSaving, BitmapsItCannotHandleRaiseTheirErrors) {
  try {
    ThinPageBitmap(nullptr, 50, false, false, nullptr, 0);
    FAIL();
  } catch (const CRuntimeError& e) {
    EXPECT_STREQ(e.what(), "Invalid Bitmap.");
  }
  HBITMAP ddb = CreateBitmap(4, 4, 1, 32, nullptr);
  try {
    ThinPageBitmap(ddb, 50, false, false, nullptr, 0);
    FAIL();
  } catch (const CRuntimeError& e) {
    EXPECT_STREQ(e.what(), "Unsupported Bitmap.");
  }
  DeleteObject(ddb);
}

// Each vector width thins a row exactly as the plain loop does: rows of ink
// and paper with ends that are no whole step, all paper, all ink.
TEST(InkSaving, EveryRowLoopThinsAsThePlainOne) {
  std::mt19937 random(5);
  const BYTE white = 215;
  for (LONG count : {0, 1, 31, 63, 64, 65, 127, 200, 2550}) {
    std::vector<BYTE> remove(count);
    for (auto& r : remove) r = random() % 2 ? 0xFF : 0x00;
    for (int fill = 0; fill < 3; ++fill) {
      std::vector<BYTE> row(count);
      for (auto& p : row) p = fill == 0 ? white : fill == 1 ? BYTE(random() % 4 ? white : random() % 256) : BYTE(0);
      std::vector<BYTE> expected = row;
      ThinRow8(expected.data(), remove.data(), count, white, RowSimd::kPlain);
      for (RowSimd simd : {RowSimd::kAvx2, RowSimd::kAvx512}) {
        if (simd > BestRowSimd()) continue;
        std::vector<BYTE> thinned = row;
        ThinRow8(thinned.data(), remove.data(), count, white, simd);
        EXPECT_EQ(thinned, expected) << "width " << count << ", fill " << fill << ", loop " << int(simd);
      }
    }
  }
}

TEST(InkSaving, RgbToCmyk) {
  double c, m, y, k;
  RgbToCmyk(0, 0, 0, c, m, y, k);
  EXPECT_EQ(c + m + y, 0.0);
  EXPECT_EQ(k, 1.0);
  RgbToCmyk(255, 0, 0, c, m, y, k);
  EXPECT_DOUBLE_EQ(c, 0.0);
  EXPECT_DOUBLE_EQ(m, 1.0);
  EXPECT_DOUBLE_EQ(y, 1.0);
  EXPECT_DOUBLE_EQ(k, 0.0);
  RgbToCmyk(128, 128, 128, c, m, y, k);
  EXPECT_NEAR(k, 127.0 / 255.0, 1e-12);
  EXPECT_NEAR(c, 0.0, 1e-12);
}
