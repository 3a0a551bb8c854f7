// Two-colour packing gives the same bits with every row loop this processor
// runs, wherever the area starts and ends and wherever its colours show.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "../src/gdi_two_color_pack.h"

namespace {

using platform::gdi_pdf::BestSimd;
using platform::gdi_pdf::PackTwoColors;
using platform::gdi_pdf::Simd;
using platform::gdi_pdf::TwoColors;
using win::BYTE;
using win::LONG;

constexpr BYTE kOutside = 0x77;  // a third colour around the area and in the row padding

struct Area {
  platform::dib::Format format;
  std::vector<BYTE> bits;
  LONG x0, y0, x1, y1;
};

// An 8-bit DIB with the area [x0, x0 + width) × [1, 1 + height) painted by
// `pixel` (x and y counted within the area) and kOutside everywhere else.
Area MakeArea(LONG x0, LONG width, LONG height, LONG rightMargin, bool topDown,
              const std::function<BYTE(LONG x, LONG y)>& pixel) {
  Area a{};
  a.format.width = x0 + width + rightMargin;
  a.format.height = height + 2;
  a.format.topDown = topDown;
  a.format.bitCount = 8;
  a.format.stride = static_cast<win::DWORD>((a.format.width + 3) & ~3);
  a.bits.assign(a.format.ImageBytes(), kOutside);
  a.x0 = x0, a.y0 = 1, a.x1 = x0 + width, a.y1 = 1 + height;
  for (LONG y = 0; y < height; ++y) {
    BYTE* row = a.bits.data() + static_cast<std::size_t>(a.format.MemoryRow(a.y0 + y)) * a.format.stride;
    for (LONG x = 0; x < width; ++x) row[x0 + x] = pixel(x, y);
  }
  return a;
}

// What the packing must give, pixel by pixel: false when more than two
// entries show, else a bit set where the pixel has the higher of two.
bool Expected(const Area& a, std::vector<BYTE>& packed, TwoColors& used) {
  std::set<BYTE> entries;
  const LONG width = a.x1 - a.x0;
  const std::size_t rowBytes = (static_cast<std::size_t>(width) + 7) / 8;
  for (LONG y = a.y0; y < a.y1; ++y)
    for (LONG x = a.x0; x < a.x1; ++x) entries.insert(a.format.ImageRow(a.bits.data(), y)[x]);
  if (entries.size() > 2) return false;
  used.count = static_cast<int>(entries.size());
  used.entries[0] = *entries.begin();
  used.entries[1] = *entries.rbegin();
  packed.assign(rowBytes * static_cast<std::size_t>(a.y1 - a.y0), 0);
  for (LONG y = a.y0; y < a.y1; ++y)
    for (LONG x = 0; x < width; ++x)
      if (used.count == 2 && a.format.ImageRow(a.bits.data(), y)[a.x0 + x] == used.entries[1])
        packed[static_cast<std::size_t>(y - a.y0) * rowBytes + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
  return true;
}

std::vector<Simd> RowLoopsHere() {
  std::vector<Simd> loops;
  for (Simd simd : {Simd::None, Simd::Sse2, Simd::Avx2, Simd::Avx512})
    if (simd <= BestSimd()) loops.push_back(simd);
  return loops;
}

// Widths around every vector step (16, 32 and 64 pixels) and its tails,
// areas that start inside a row and end at or before its end, rows stored
// either way up, and colours that show early, late, lower or higher.
TEST(TwoColorPack, EveryRowLoopPacksTheBitsOfThePlainLoop) {
  struct Pattern {
    const char* name;
    std::function<BYTE(LONG x, LONG y, LONG width, LONG height)> pixel;
  };
  const Pattern patterns[] = {
      {"paper only", [](LONG, LONG, LONG, LONG) -> BYTE { return 215; }},
      {"ink below paper", [](LONG x, LONG y, LONG, LONG) -> BYTE { return (x * 7 + y * 3) % 5 == 0 ? 0 : 215; }},
      {"ink above paper", [](LONG x, LONG y, LONG, LONG) -> BYTE { return (x * 7 + y * 3) % 5 == 0 ? 250 : 4; }},
      {"neighbouring entries", [](LONG x, LONG y, LONG, LONG) -> BYTE { return (x + y) % 3 == 0 ? 214 : 215; }},
      {"lower entry first seen at the last pixel",
       [](LONG x, LONG y, LONG w, LONG h) -> BYTE { return x == w - 1 && y == h - 1 ? 3 : 215; }},
      {"higher entry first seen at the last pixel",
       [](LONG x, LONG y, LONG w, LONG h) -> BYTE { return x == w - 1 && y == h - 1 ? 240 : 215; }},
      {"lower entry first seen in the second row",
       [](LONG x, LONG y, LONG, LONG) -> BYTE { return y >= 1 && x % 4 == 1 ? 0 : 215; }},
      {"second entry only in each row's last pixels",
       [](LONG x, LONG, LONG w, LONG) -> BYTE { return x >= w - 3 ? 0 : 215; }},
      {"a third entry at the very last pixel",
       [](LONG x, LONG y, LONG w, LONG h) -> BYTE { return x == w - 1 && y == h - 1 ? 9 : x % 2 ? 0 : 215; }},
      {"a third entry at the first row's start", [](LONG x, LONG y, LONG, LONG) -> BYTE {
         return x == 1 && y == 0 ? 9 : (x + y) % 2 ? 0 : 215;
       }},
      {"a third entry right after the second",
       [](LONG x, LONG y, LONG w, LONG h) -> BYTE {
         return y == h - 1 && x >= w - 2 ? BYTE(x == w - 1 ? 1 : 2) : 215;
       }},
  };
  struct Placement {
    LONG x0, rightMargin;
    bool topDown;
  };
  const Placement placements[] = {{0, 0, false}, {1, 3, true}, {5, 0, true}, {13, 1, false}};
  const LONG widths[] = {1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 47, 63, 64, 65, 100, 127, 128, 130};
  constexpr LONG kHeight = 3;
  for (Simd simd : RowLoopsHere())
    for (const Pattern& pattern : patterns)
      for (const Placement& at : placements)
        for (LONG width : widths) {
          SCOPED_TRACE(std::string(pattern.name) + ", row loop " + std::to_string(static_cast<int>(simd)) +
                       ", x0 " + std::to_string(at.x0) + ", width " + std::to_string(width));
          const Area a = MakeArea(at.x0, width, kHeight, at.rightMargin, at.topDown, [&](LONG x, LONG y) {
            return pattern.pixel(x, y, width, kHeight);
          });
          std::vector<BYTE> expected;
          TwoColors expectedUsed;
          const bool two = Expected(a, expected, expectedUsed);
          // Bytes the packing leaves unwritten would show as 0xA5.
          std::vector<BYTE> packed(((width + 7) / 8) * kHeight, 0xA5);
          TwoColors used;
          ASSERT_EQ(PackTwoColors(a.format, a.bits.data(), a.x0, a.y0, a.x1, a.y1, packed.data(), used, simd), two);
          if (!two) continue;
          ASSERT_EQ(packed, expected);
          ASSERT_EQ(used.count, expectedUsed.count);
          EXPECT_EQ(used.entries[0], expectedUsed.entries[0]);
          if (used.count == 2) {
            EXPECT_EQ(used.entries[1], expectedUsed.entries[1]);
          }
        }
}

}  // namespace
