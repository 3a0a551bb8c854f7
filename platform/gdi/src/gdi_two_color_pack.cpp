#include "gdi_two_color_pack.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define SPARLO_X86 1
#endif

namespace platform::gdi_pdf {
namespace {

using win::BYTE;
using win::LONG;

// One row: every pixel is `lo` or `hi`, and a bit is 1 where it is `hi`.
// Returns `width` when so, else a position at or before the first pixel that
// is neither (the rest of `out` then undefined). Writes every byte of the row,
// padding bits 0.
using RowLoop = LONG (*)(const BYTE* row, LONG width, BYTE lo, BYTE hi, BYTE* out);

// Pixels from `i` (a multiple of 8) to the end, one at a time.
LONG PackTail(const BYTE* row, LONG width, LONG i, BYTE lo, BYTE hi, BYTE* out) {
  for (; i < width; i += 8) {
    const LONG end = std::min<LONG>(width, i + 8);
    unsigned byte = 0;
    for (LONG k = i; k < end; ++k) {
      const BYTE pixel = row[k];
      if (pixel != lo && pixel != hi) return k;
      byte |= static_cast<unsigned>(pixel == hi) << (7 - (k - i));
    }
    out[i / 8] = static_cast<BYTE>(byte);
  }
  return width;
}

LONG PackRowPlain(const BYTE* row, LONG width, BYTE lo, BYTE hi, BYTE* out) {
  return PackTail(row, width, 0, lo, hi, out);
}

#if defined(SPARLO_X86)

// A byte with its bits in the opposite order: a compare mask holds the first
// pixel in its lowest bit, a PDF sample row in the highest.
constexpr std::array<BYTE, 256> kReversed = [] {
  std::array<BYTE, 256> table{};
  for (int i = 0; i < 256; ++i)
    for (int bit = 0; bit < 8; ++bit)
      if (i & (1 << bit)) table[i] |= static_cast<BYTE>(0x80 >> bit);
  return table;
}();

LONG PackRowSse2(const BYTE* row, LONG width, BYTE lo, BYTE hi, BYTE* out) {
  const __m128i isLo = _mm_set1_epi8(static_cast<char>(lo));
  const __m128i isHi = _mm_set1_epi8(static_cast<char>(hi));
  LONG i = 0;
  for (; i + 16 <= width; i += 16) {
    const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
    const __m128i h = _mm_cmpeq_epi8(pixels, isHi);
    if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(pixels, isLo), h)) != 0xFFFF) return i;
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(h));
    out[i / 8] = kReversed[mask & 0xFF];
    out[i / 8 + 1] = kReversed[mask >> 8];
  }
  return PackTail(row, width, i, lo, hi, out);
}

// Each run of eight pixels in the opposite order, so that a compare mask
// comes out with the first pixel of each byte in its highest bit, as PDF
// packs them: the mask's bytes are the samples.
alignas(64) constexpr std::array<char, 64> kEightReversed = [] {
  std::array<char, 64> order{};
  for (int i = 0; i < 64; ++i) order[i] = static_cast<char>((i & 8) | (7 - (i & 7)));
  return order;
}();

__attribute__((target("avx2"))) LONG PackRowAvx2(const BYTE* row, LONG width, BYTE lo, BYTE hi, BYTE* out) {
  const __m256i reverse = _mm256_load_si256(reinterpret_cast<const __m256i*>(kEightReversed.data()));
  const __m256i isLo = _mm256_set1_epi8(static_cast<char>(lo));
  const __m256i isHi = _mm256_set1_epi8(static_cast<char>(hi));
  LONG i = 0;
  for (; i + 32 <= width; i += 32) {
    const __m256i pixels =
        _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + i)), reverse);
    const __m256i h = _mm256_cmpeq_epi8(pixels, isHi);
    if (_mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(pixels, isLo), h)) != -1) return i;
    const std::uint32_t mask = static_cast<std::uint32_t>(_mm256_movemask_epi8(h));
    std::memcpy(out + i / 8, &mask, sizeof mask);
  }
  if (i + 16 <= width) {
    const __m128i pixels = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i)),
                                            _mm256_castsi256_si128(reverse));
    const __m128i h = _mm_cmpeq_epi8(pixels, _mm256_castsi256_si128(isHi));
    if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(pixels, _mm256_castsi256_si128(isLo)), h)) != 0xFFFF)
      return i;
    const std::uint16_t mask = static_cast<std::uint16_t>(_mm_movemask_epi8(h));
    std::memcpy(out + i / 8, &mask, sizeof mask);
    i += 16;
  }
  return PackTail(row, width, i, lo, hi, out);
}

__attribute__((target("avx512f,avx512bw"))) LONG PackRowAvx512(const BYTE* row, LONG width, BYTE lo, BYTE hi,
                                                               BYTE* out) {
  const __m512i reverse = _mm512_load_si512(kEightReversed.data());
  const __m512i isLo = _mm512_set1_epi8(static_cast<char>(lo));
  const __m512i isHi = _mm512_set1_epi8(static_cast<char>(hi));
  LONG i = 0;
  for (; i + 64 <= width; i += 64) {
    const __m512i pixels = _mm512_shuffle_epi8(_mm512_loadu_si512(row + i), reverse);
    const __mmask64 h = _mm512_cmpeq_epi8_mask(pixels, isHi);
    if ((_mm512_cmpeq_epi8_mask(pixels, isLo) | h) != ~__mmask64{0}) return i;
    const std::uint64_t mask = h;
    std::memcpy(out + i / 8, &mask, sizeof mask);
  }
  const LONG left = width - i;
  if (left == 0) return width;
  // The last pixels by a masked load (nothing read past the row); in the
  // reversed order a byte's n pixels are its n highest bits.
  const int fullBytes = left / 8, partial = left % 8;
  const std::uint64_t loaded = ~std::uint64_t{0} >> (64 - left);
  std::uint64_t valid = fullBytes == 0 ? 0 : ~std::uint64_t{0} >> (64 - 8 * fullBytes);
  if (partial != 0) valid |= ((std::uint64_t{0xFF} << (8 - partial)) & 0xFF) << (8 * fullBytes);
  const __m512i pixels = _mm512_shuffle_epi8(_mm512_maskz_loadu_epi8(loaded, row + i), reverse);
  const std::uint64_t h = _mm512_cmpeq_epi8_mask(pixels, isHi) & valid;
  if (((_mm512_cmpeq_epi8_mask(pixels, isLo) | h) & valid) != valid) return i;
  std::memcpy(out + i / 8, &h, static_cast<std::size_t>(fullBytes + (partial != 0)));
  return width;
}

#endif

RowLoop LoopFor(Simd simd) {
  switch (simd) {
#if defined(SPARLO_X86)
    case Simd::Avx512: return PackRowAvx512;
    case Simd::Avx2: return PackRowAvx2;
    case Simd::Sse2: return PackRowSse2;
#endif
    default: return PackRowPlain;
  }
}

}  // namespace

Simd BestSimd() {
  static const Simd best = [] {
#if defined(SPARLO_X86)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512bw")) return Simd::Avx512;
    if (__builtin_cpu_supports("avx2")) return Simd::Avx2;
    return Simd::Sse2;
#else
    return Simd::None;
#endif
  }();
  return best;
}

bool PackTwoColors(const dib::Format& format, const BYTE* bits, LONG x0, LONG y0, LONG x1, LONG y1, BYTE* packed,
                   TwoColors& used, Simd simd) {
  const RowLoop pack = LoopFor(simd);
  const LONG width = x1 - x0;
  const std::size_t rowBytes = (static_cast<std::size_t>(width) + 7) / 8;
  const LONG height = y1 - y0;
  // Rows in the order they lie in memory, for the prefetcher; which entries
  // the area uses does not depend on the order.
  const bool upward = !format.topDown;
  const BYTE* const firstRow = format.ImageRow(bits, upward ? y1 - 1 : y0) + x0;
  const BYTE first = firstRow[0];
  // Until a second entry shows, `first` is both entries and packs as ones.
  BYTE lo = first, hi = first;
  bool two = false;
  for (LONG n = 0; n < height; ++n) {
    const LONG r = upward ? height - 1 - n : n;  // the area's row
    const BYTE* row = format.ImageRow(bits, y0 + r) + x0;
    BYTE* out = packed + static_cast<std::size_t>(r) * rowBytes;
    LONG stray = pack(row, width, lo, hi, out);
    if (stray == width) continue;
    if (two) return false;  // a third entry
    while (row[stray] == first) ++stray;
    lo = std::min(first, row[stray]);
    hi = std::max(first, row[stray]);
    two = true;
    // The rows done hold `first` only: zeros when it is the lower entry.
    if (first == lo) {
      BYTE* const done = upward ? out + rowBytes : packed;
      std::memset(done, 0, static_cast<std::size_t>(n) * rowBytes);
    }
    if (pack(row, width, lo, hi, out) != width) return false;
  }
  // One entry: every pixel has entry 0.
  if (!two) std::memset(packed, 0, static_cast<std::size_t>(height) * rowBytes);
  used.count = two ? 2 : 1;
  used.entries[0] = lo;
  used.entries[1] = hi;
  return true;
}

}  // namespace platform::gdi_pdf
