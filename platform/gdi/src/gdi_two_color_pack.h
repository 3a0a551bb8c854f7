// Packing 8-bit indices of two entries (a text page's ink and paper) to one
// bit a pixel while checking that no third entry shows. The row loop comes
// in one form per vector width; the widest this processor runs is used.
#pragma once
#include <cstddef>

#include "gdi_dib.h"

namespace platform::gdi_pdf {

// The row loops, plainest first.
enum class Simd { None, Sse2, Avx2, Avx512 };

// The widest row loop this processor runs.
Simd BestSimd();

// The entries a two-colour area uses, lower first.
struct TwoColors {
  int count = 0;
  win::BYTE entries[2] = {};
};

// Packs [x0, x1) × [y0, y1) of an 8-bit `bits` into `packed`, one row of
// (x1 - x0 + 7) / 8 bytes after the other, high bit first; a bit is 1 where
// the pixel has the higher of the two entries and the padding of each row is
// 0. False (and `packed` undefined) when the area uses more than two
// entries. `simd` must not be wider than BestSimd().
bool PackTwoColors(const dib::Format& format, const win::BYTE* bits, win::LONG x0, win::LONG y0, win::LONG x1,
                   win::LONG y1, win::BYTE* packed, TwoColors& used, Simd simd = BestSimd());

}  // namespace platform::gdi_pdf
