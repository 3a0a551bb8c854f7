/*
 * Saves ink on a rendered page bitmap by turning a repeating pattern of pixels into paper white,
 * while check-line regions stay whole and may be darkened. ProcessPageBitmap maps the savings
 * percentage to one of 15 keep masks. For a check document it asks the MirleLite library where the
 * check-line regions are, then hands everything to ThinPageBitmap. That function walks each memory
 * row, splits it into protected spans, which keepSpan handles, and thinned spans, which go to
 * 8-bit row kernels chosen once per CPU (AVX-512, AVX2 or plain). With statistics on it counts
 * kept and removed pixels per palette index and turns them into CMYK coverage before and after
 * thinning.
 */
#include "processor/ink_saving.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "platform/dynlib.h"
#include "platform/gdi_bitmap.h"
#include "processor/app_config.h"
#include "support/bitmap.h"
#include "support/runtime_error.h"
#include "support/support_log.h"
#include "thin_row.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Defined only on x86 builds, so the AVX kernels and the CPU check are compiled only there.
#define SPARLO_X86 1
#endif

using namespace win;

namespace {

// Row r of the image uses rows[r % 4], and column x uses character x % columns of that row.
struct KeepMask {
  int columns;
  const char* rows[4];  // '1' keeps the pixel, '0' removes it
};

// One mask per level; the share of zeros is the level's saving.
const KeepMask kKeepMasks[15] = {
    {5, {"11111", "11111", "11011", "11111"}},
    {5, {"11111", "11111", "11011", "11110"}},
    {5, {"01111", "11111", "10111", "11101"}},
    {5, {"01111", "11101", "10111", "11101"}},
    {4, {"1111", "1010", "1111", "1010"}},
    {5, {"01101", "11011", "10110", "11011"}},
    {5, {"01011", "10110", "01101", "10111"}},
    {5, {"01011", "10101", "11010", "10101"}},
    {10, {"0101110101", "1010101010", "0101010101", "1010111010"}},
    {4, {"0101", "1010", "0101", "1010"}},
    {10, {"1010001010", "0101010101", "1010101010", "0101000101"}},
    {5, {"10100", "01010", "00101", "01010"}},
    {5, {"10100", "01001", "10010", "01000"}},
    {5, {"10010", "00100", "01001", "00100"}},
    {4, {"1000", "0010", "0100", "0001"}},
};

// Used as paper and ink indexes when the bitmap has no colour table.
constexpr int kDefaultWhiteIndex = 244;
constexpr int kDefaultBlackIndex = 0;

using MirleGetMicrLineRegionsFn = void (*)(HBITMAP, int, int, char**);
using MirleFreeMemFn = int (*)(void**);
using MirleGetLastErrorMessageFn = void (*)(char*, int*);

// Asks the check-recognition library where the check line is.
int FindMicrLineRegions(HBITMAP bitmap, const CAppConfig& configuration, int resolution,
                        micr::MicrLineRegions& regions) {
  // The library is loaded for this call and freed before it returns; the result is the number of
  // regions parsed, 0 when the library, its exports or its text are missing.
  int count = 0;
  std::string path = configuration.InstallDir + "MirleLite.dll";
  HMODULE library = LoadLibraryA(path.c_str());
  if (library == nullptr) {
    WriteLog("File %s not found!\r\n", path.c_str());
    return 0;
  }
  auto getRegions = reinterpret_cast<MirleGetMicrLineRegionsFn>(GetProcAddress(library, "MirleGetMicrLineRegions"));
  auto freeMem = reinterpret_cast<MirleFreeMemFn>(GetProcAddress(library, "MirleFreeMem"));
  if (getRegions != nullptr && freeMem != nullptr) {
    char* text = nullptr;
    // The text is allocated by the library, so it is released with the library's own free
    // function.
    getRegions(bitmap, resolution, 0, &text);
    if (text != nullptr) {
      count = micr::ParseMicrLineRegions(text, regions);
      freeMem(reinterpret_cast<void**>(&text));
    } else {
      // Without regions the line is not protected: say why when the library knows.
      auto lastError =
          reinterpret_cast<MirleGetLastErrorMessageFn>(GetProcAddress(library, "MirleGetLastErrorMessage"));
      if (lastError != nullptr) {
        int size = 0;
        // The first call passes no buffer and only asks for the size; sizes outside 2..4095 are
        // not read.
        lastError(nullptr, &size);
        if (size > 1 && size < 4096) {
          std::vector<char> message(size);
          lastError(message.data(), &size);
          // Forces a terminator even if the library filled the whole buffer.
          message.back() = '\0';
          if (std::strcmp(message.data(), "no error") != 0)
            WriteLog("No MICR line regions: %s\r\n", message.data());
        }
      }
    }
  } else {
    WriteLog("MirleGetMicrLineRegions and/or MirleFreeMem were not found in %s!\r\n", path.c_str());
  }
  FreeLibrary(library);
  return count;
}

void DumpRegions(LONG width, LONG height, const micr::MicrLineRegions& regions, int count) {
  WriteLog("[MICRLine Regions]\r\n");
  WriteLog("  - Bitmap(H/W) = %d, %d\r\n", static_cast<int>(height), static_cast<int>(width));
  for (int i = 0; i < count; ++i)
    WriteLog("  - Region[%d] = (%d, %d, %d, %d)\r\n", i, regions[i].left, regions[i].top, regions[i].right,
             regions[i].bottom);
  WriteLog("\r\n");
}

// The spans of one image row [first, last] that the check-line regions cover.
struct Span {
  LONG first, last;
};

// Each region that covers the row is clipped to the image: with width 100, a region from -5 to 120
// gives the span [0, 99]. Overlapping spans are not merged here; the caller skips what an earlier
// span already covered.
std::vector<Span> ProtectedSpans(LONG row, LONG width, const micr::MicrLineRegion* regions, int count) {
  std::vector<Span> spans;
  for (int i = 0; i < count; ++i) {
    const auto& r = regions[i];
    if (row < r.top || row > r.bottom) continue;
    LONG first = std::max<LONG>(r.left, 0), last = std::min<LONG>(r.right, width - 1);
    if (first <= last) spans.push_back({first, last});
  }
  // Sorted by start so that the caller can walk the row from left to right.
  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.first < b.first; });
  return spans;
}

// The inner loops, written so that the compiler can vectorise them (the file
// is built with -O3): removed pixels become paper white, branch-free.
void ThinPixels8(BYTE* __restrict row, const BYTE* __restrict remove, LONG count, BYTE white) {
  // A bitwise select: remove 0xFF yields white and 0x00 keeps the pixel, so with white 244 a pixel
  // of 17 becomes (17 & 0) | 244 = 244.
  for (LONG x = 0; x < count; ++x) row[x] = static_cast<BYTE>((row[x] & ~remove[x]) | (white & remove[x]));
}

// Counting runs in four interleaved tables of 512 entries: neighbouring
// pixels of one colour (most of a page is paper) then never wait for each
// other's increment.
constexpr int kCountTables = 4;
// 256 entries for kept colour indexes, followed by 256 for removed ones.
constexpr int kCountEntries = 512;

void ThinAndCountPixels8(BYTE* __restrict row, const BYTE* __restrict remove, LONG count, BYTE white,
                         uint64_t* __restrict counts) {
  for (LONG x = 0; x < count; ++x) {
    const BYTE value = row[x];
    const unsigned gone = remove[x] & 1u;
    // The value is counted before it is overwritten; for x = 6, value 10, removed, the table is 2
    // and the entry 256 + 10, so the offset is 2 * 512 + 266 = 1290.
    ++counts[(x & (kCountTables - 1)) * kCountEntries + ((gone << 8) | value)];
    row[x] = static_cast<BYTE>((value & ~remove[x]) | (white & remove[x]));
  }
}

// Blocks of one colour (paper, mostly) are counted whole: the mask's share
// of the block from `removedBefore` (removed pixels left of each column).
constexpr LONG kBlock = 32;

// Reads the 32 bytes as four 64-bit words through memcpy, which needs no alignment, and ORs
// together their differences from the pattern.
bool UniformBlock(const BYTE* p, uint64_t pattern) {
  uint64_t words[kBlock / 8];
  std::memcpy(words, p, sizeof words);
  uint64_t differ = 0;
  for (uint64_t word : words) differ |= word ^ pattern;
  return differ == 0;
}

// Paper stays paper: blocks of it are only read, not written back, which on
// a page of text spares most of the page's memory traffic.
void ThinRow8Plain(BYTE* __restrict row, const BYTE* __restrict remove, LONG count, BYTE white) {
  // Broadcasts the white byte into all eight bytes of a word.
  const uint64_t paper = white * 0x0101010101010101ull;
  LONG x = 0;
  for (; x + kBlock <= count; x += kBlock)
    if (!UniformBlock(row + x, paper)) ThinPixels8(row + x, remove + x, kBlock, white);
  // The tail of fewer than 32 pixels is always processed pixel by pixel.
  ThinPixels8(row + x, remove + x, count - x, white);
}

#if defined(SPARLO_X86)

// 64 pixels a step; a step of paper is only read.
__attribute__((target("avx2"))) void ThinRow8Avx2(BYTE* row, const BYTE* remove, LONG count, BYTE white) {
  const __m256i paper = _mm256_set1_epi8(static_cast<char>(white));
  LONG x = 0;
  for (; x + 64 <= count; x += 64) {
    auto* low = reinterpret_cast<__m256i*>(row + x);
    auto* high = reinterpret_cast<__m256i*>(row + x + 32);
    const __m256i a = _mm256_loadu_si256(low), b = _mm256_loadu_si256(high);
    const __m256i allPaper = _mm256_and_si256(_mm256_cmpeq_epi8(a, paper), _mm256_cmpeq_epi8(b, paper));
    // The movemask is -1 only when all 64 bytes equal paper; such a step is skipped without a
    // store.
    if (_mm256_movemask_epi8(allPaper) == -1) continue;
    const __m256i goneLow = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(remove + x));
    const __m256i goneHigh = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(remove + x + 32));
    // blendv takes paper wherever the top bit of the remove byte is set, that is, for 0xFF.
    _mm256_storeu_si256(low, _mm256_blendv_epi8(a, paper, goneLow));
    _mm256_storeu_si256(high, _mm256_blendv_epi8(b, paper, goneHigh));
  }
  // Handles the remaining fewer than 64 pixels.
  ThinPixels8(row + x, remove + x, count - x, white);
}

// 64 pixels a step; only the ink pixels that go are written.
__attribute__((target("avx512f,avx512bw"))) void ThinRow8Avx512(BYTE* row, const BYTE* remove, LONG count,
                                                                   BYTE white) {
  const __m512i paper = _mm512_set1_epi8(static_cast<char>(white));
  LONG x = 0;
  for (; x + 64 <= count; x += 64) {
    const __mmask64 ink = _mm512_cmpneq_epi8_mask(_mm512_loadu_si512(row + x), paper);
    if (ink == 0) continue;
    // Only removed pixels that are not already paper are stored; a removed paper pixel would be
    // written with the same value.
    const __mmask64 gone = _mm512_movepi8_mask(_mm512_loadu_si512(remove + x)) & ink;
    _mm512_mask_storeu_epi8(row + x, gone, paper);
  }
  ThinPixels8(row + x, remove + x, count - x, white);
}

#endif

// A block of 32 equal pixels is counted in bulk, with the removed count taken from the prefix
// sums. If 8 of its pixels are removed, counts[value] grows by 24 and counts[256 + value] by 8,
// both in the first table.
void ThinAndCountRow8(BYTE* __restrict row, const BYTE* __restrict remove, const uint32_t* removedBefore, LONG count,
                      BYTE white, uint64_t* __restrict counts) {
  LONG x = 0;
  for (; x + kBlock <= count; x += kBlock) {
    const BYTE value = row[x];
    if (!UniformBlock(row + x, value * 0x0101010101010101ull)) {
      ThinAndCountPixels8(row + x, remove + x, kBlock, white, counts);
      continue;
    }
    const uint32_t removed = removedBefore[x + kBlock] - removedBefore[x];
    counts[value] += kBlock - removed;
    counts[256 + value] += removed;
    // A uniform white block needs no write, since its removed pixels would become white again.
    if (value != white) ThinPixels8(row + x, remove + x, kBlock, white);
  }
  ThinAndCountPixels8(row + x, remove + x, count - x, white, counts);
}

}  // namespace

RowSimd BestRowSimd() {
#if defined(SPARLO_X86)
  // The static runs the CPU check once per process; AVX-512BW is preferred over AVX2.
  static const RowSimd best = __builtin_cpu_supports("avx512bw")
                                  ? RowSimd::kAvx512
                                  : (__builtin_cpu_supports("avx2") ? RowSimd::kAvx2 : RowSimd::kPlain);
  return best;
#else
  return RowSimd::kPlain;
#endif
}

void ThinRow8(BYTE* row, const BYTE* remove, LONG count, BYTE white, RowSimd simd) {
  switch (simd) {
#if defined(SPARLO_X86)
    case RowSimd::kAvx512: ThinRow8Avx512(row, remove, count, white); return;
    case RowSimd::kAvx2: ThinRow8Avx2(row, remove, count, white); return;
#endif
    // Both kPlain and any kernel not built on this platform end up here.
    default: ThinRow8Plain(row, remove, count, white); return;
  }
}

int SavingsLevel(int32_t savingsPercentage) {
  // 20% gives (22 / 5) - 1 = 3 and 5% gives 0; 0% to 2% give -1, meaning no thinning, and 73% and
  // above would exceed 14, so they are capped there.
  int level = static_cast<int>((savingsPercentage + 2.0) / 5.0) - 1;  // truncated toward zero
  return std::min(level, 14);
}

void RgbToCmyk(int red, int green, int blue, double& cyan, double& magenta, double& yellow, double& black) {
  cyan = 1.0 - red / 255.0;
  magenta = 1.0 - green / 255.0;
  yellow = 1.0 - blue / 255.0;
  black = std::min({1.0, cyan, magenta, yellow});
  // Pure black has no colour left, which also avoids a division by zero below; red (255, 0, 0)
  // gives C 0, M 1, Y 1, K 0.
  if (black == 1.0) {
    cyan = magenta = yellow = 0.0;
    return;
  }
  cyan = (cyan - black) / (1.0 - black);
  magenta = (magenta - black) / (1.0 - black);
  yellow = (yellow - black) / (1.0 - black);
}

std::unique_ptr<PageInkRecord> ThinPageBitmap(HBITMAP bitmap, int32_t savingsPercentage, bool statistics,
                                              bool enhancedMicrLine, const micr::MicrLineRegion* regions,
                                              int regionCount) {
  const int level = SavingsLevel(savingsPercentage);
  // A level below zero returns before the bitmap is even inspected.
  if (level < 0) return nullptr;

  DIBSECTION section{};
  int got = bitmap ? GetObjectA(bitmap, sizeof section, &section) : 0;
  if (got == 0) {
    WriteLog("Invalid Bitmap. File %s, Line %d.\r\n", SUPPORT_SOURCE, __LINE__);
    throw CRuntimeError("Invalid Bitmap.");
  }
  // Only a DIB section fills the whole DIBSECTION and has pixel memory; fewer bytes, no bits or
  // under 8 bits per pixel are refused.
  if (section.dsBm.bmBits == nullptr || got < static_cast<int>(sizeof section) || section.dsBm.bmBitsPixel < 8) {
    WriteLog("Unsupported Bitmap. File %s, Line %d.\r\n", SUPPORT_SOURCE, __LINE__);
    throw CRuntimeError("Unsupported Bitmap.");
  }
  const LONG width = section.dsBm.bmWidth;
  const LONG height = section.dsBm.bmHeight;
  // A negative biHeight means top-down rows; this maps memory rows to image rows, in which the
  // regions are given.
  const bool topDown = section.dsBmih.biHeight < 0;
  const int bytesPerPixel = section.dsBm.bmBitsPixel / 8;
  const DWORD rowLength = DibRowBytes(width, section.dsBm.bmBitsPixel);
  auto* pixels = static_cast<BYTE*>(section.dsBm.bmBits);

  // Paper white and black from the colour table.
  int colorCount = 0;
  std::unique_ptr<RGBQUAD[]> colors(CBitmap::GetDIBColorTable(bitmap, colorCount));
  int whiteIndex = kDefaultWhiteIndex, blackIndex = kDefaultBlackIndex;
  if (colors) {
    whiteIndex = CBitmap::GetWhiteIndex(colors.get(), colorCount);
    blackIndex = CBitmap::GetBlackIndex(colors.get(), colorCount);
  }
  // Statistics need 8-bit palette pixels and their colour table.
  statistics = statistics && colors && bytesPerPixel == 1;
  // Bytes of a removed pixel and the darkening threshold of the check line.
  const BYTE removedByte = bytesPerPixel == 1 ? static_cast<BYTE>(whiteIndex) : 255;
  const BYTE darkByte = bytesPerPixel == 1 ? static_cast<BYTE>(blackIndex) : 0;
  // With the defaults 244 and 0 the threshold is 122; it is applied to raw bytes, which for
  // multi-byte pixels means each channel separately.
  const int darkThreshold = (whiteIndex - blackIndex) / 2;
  // A palette page is darkened by colour, not by index: an index says nothing
  // of how dark its colour is (Ghostscript's palette is a colour cube, where
  // light tints have low indices). A colour darker than the midpoint of
  // white and black prints black; every other colour stays.
  std::array<BYTE, 256> darkened{};
  // Needs both indexes to be non-negative, since they index the colour table.
  const bool darkenByColour = enhancedMicrLine && colors && bytesPerPixel == 1 && whiteIndex >= 0 && blackIndex >= 0;
  if (darkenByColour) {
    const double midpoint =
        (CBitmap::Brightness(colors[whiteIndex]) + CBitmap::Brightness(colors[blackIndex])) / 2.0;
    for (int i = 0; i < 256; ++i)
      darkened[i] = i < colorCount && CBitmap::Brightness(colors[i]) < midpoint ? darkByte : static_cast<BYTE>(i);
  }

  // The mask expanded to whole rows: remove[r % 4][x] is 0xFF where the pixel
  // goes; removedBefore[r % 4][x] counts those left of x.
  const KeepMask& mask = kKeepMasks[level];
  // The four mask rows are expanded once per page. removedBefore is a prefix sum with width + 1
  // entries: for the row "01111", removedBefore[0][6] = 2 (pixels 0 and 5).
  std::array<std::vector<BYTE>, 4> remove;
  std::array<std::vector<uint32_t>, 4> removedBefore;
  for (int r = 0; r < 4; ++r) {
    remove[r].resize(width);
    removedBefore[r].resize(width + 1);
    for (LONG x = 0; x < width; ++x) {
      remove[r][x] = mask.rows[r][x % mask.columns] == '0' ? 0xFF : 0x00;
      removedBefore[r][x + 1] = removedBefore[r][x] + (remove[r][x] ? 1 : 0);
    }
  }

  // Counts per colour index; removed pixels go to the upper 256 entries, so
  // that one increment per pixel counts both. Kept pixels of the check line
  // are counted in the first table.
  std::vector<uint64_t> counts(statistics ? kCountTables * kCountEntries : 0);

  const RowSimd simd = BestRowSimd();
  // Thins the inclusive span [first, last]; multi-byte pixels are set to removedByte in every
  // byte.
  auto thinSpan = [&](BYTE* row, int maskRow, LONG first, LONG last) {
    const BYTE* removeRow = remove[maskRow].data();
    if (bytesPerPixel == 1) {
      if (statistics)
        ThinAndCountRow8(row + first, removeRow + first, removedBefore[maskRow].data() + first, last - first + 1,
                         removedByte, counts.data());
      else
        ThinRow8(row + first, removeRow + first, last - first + 1, removedByte, simd);
    } else {
      for (LONG x = first; x <= last; ++x)
        if (removeRow[x]) std::memset(row + x * bytesPerPixel, removedByte, bytesPerPixel);
    }
  };
  // Protected pixels are never thinned, only counted as kept, and darkened only with the enhanced
  // check-line option on.
  auto keepSpan = [&](BYTE* row, LONG first, LONG last) {
    if (statistics)
      for (LONG x = first; x <= last; ++x) ++counts[row[x]];
    if (!enhancedMicrLine) return;
    if (darkenByColour) {
      for (BYTE* p = row + first; p <= row + last; ++p) *p = darkened[*p];
      return;
    }
    for (BYTE* p = row + first * bytesPerPixel; p < row + (last + 1) * bytesPerPixel; ++p)
      if (*p < darkThreshold) *p = darkByte;
  };

  for (LONG r = 0; r < height; ++r) {
    BYTE* row = pixels + size_t(r) * rowLength;
    // The mask row follows memory rows, while the regions use image rows.
    const int maskRow = static_cast<int>(r % 4);
    const LONG imageRow = topDown ? r : height - 1 - r;
    LONG x = 0;
    if (regionCount > 0) {
      for (const Span& span : ProtectedSpans(imageRow, width, regions, regionCount)) {
        // Spans [10, 50] and [40, 60] keep 10..50, then x becomes 51, so the second span keeps
        // only 51..60; a span ending before x is skipped.
        if (span.last < x) continue;
        LONG first = std::max(span.first, x);
        if (first > x) thinSpan(row, maskRow, x, first - 1);
        keepSpan(row, first, span.last);
        x = span.last + 1;
      }
    }
    // Whatever follows the last protected span is thinned.
    if (x < width) thinSpan(row, maskRow, x, width - 1);
  }

  if (!statistics) return nullptr;
  // Folds tables 1 to 3 into table 0, which already holds the bulk and check-line counts.
  for (int t = 1; t < kCountTables; ++t)
    for (int i = 0; i < kCountEntries; ++i) counts[i] += counts[t * kCountEntries + i];
  double before[4] = {}, removed[4] = {};
  for (int i = 0; i < colorCount && i < 256; ++i) {
    double ink[4];
    RgbToCmyk(colors[i].rgbRed, colors[i].rgbGreen, colors[i].rgbBlue, ink[0], ink[1], ink[2], ink[3]);
    // Each index contributes its CMYK amounts times its pixel count: all of its pixels before
    // thinning, and only its removed pixels to the removed totals.
    const double all = double(counts[i] + counts[256 + i]), gone = double(counts[256 + i]);
    for (int k = 0; k < 4; ++k) {
      before[k] += all * ink[k];
      removed[k] += gone * ink[k];
    }
  }
  const double pixelsOnPage = double(width) * double(height);
  // 10000 means every pixel carries the full amount of that ink; 100 fully black pixels on a
  // 1000-pixel page give 1000.
  auto coverage = [&](double value) { return static_cast<int32_t>(10000.0 * value / pixelsOnPage); };
  auto record = std::make_unique<PageInkRecord>();
  record->OriginalCyan = coverage(before[0]);
  record->ActualCyan = coverage(before[0] - removed[0]);
  record->OriginalMagenta = coverage(before[1]);
  record->ActualMagenta = coverage(before[1] - removed[1]);
  record->OriginalYellow = coverage(before[2]);
  record->ActualYellow = coverage(before[2] - removed[2]);
  record->OriginalBlack = coverage(before[3]);
  record->ActualBlack = coverage(before[3] - removed[3]);
  return record;
}

std::unique_ptr<PageInkRecord> ProcessPageBitmap(HBITMAP bitmap, const CAppConfig& configuration, int resolution,
                                                 bool checkDocument) {
  // Returns before the library is loaded when there is nothing to thin.
  if (SavingsLevel(configuration.SavingsPercentage) < 0) return nullptr;
  micr::MicrLineRegions regions{};
  int count = 0;
  if (checkDocument) {
    BITMAP description{};
    // The bitmap is checked before the library receives it, and its size is kept for the region
    // dump.
    if (bitmap == nullptr || GetObjectA(bitmap, sizeof description, &description) == 0) {
      WriteLog("Invalid Bitmap. File %s, Line %d.\r\n", SUPPORT_SOURCE, __LINE__);
      throw CRuntimeError("Invalid Bitmap.");
    }
    count = FindMicrLineRegions(bitmap, configuration, resolution, regions);
    // The regions are logged only at the most detailed log level, 0.
    if (GetLogThreshold() == 0) DumpRegions(description.bmWidth, description.bmHeight, regions, count);
  }
  return ThinPageBitmap(bitmap, configuration.SavingsPercentage, configuration.AdvUsageStat > 0,
                        configuration.EnhancedMicrLineQuality != 0, regions.data(), count);
}
