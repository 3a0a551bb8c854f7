// The row loop of thinning without ink figures: every pixel whose mask byte
// is 0xFF becomes paper white, every other stays. It comes in one form per
// vector width; the widest this processor runs is used.
#pragma once
#include "platform/types.h"

enum class RowSimd { kPlain, kAvx2, kAvx512 };

// The widest row loop this processor runs.
RowSimd BestRowSimd();

// `remove` holds one byte a pixel, 0xFF or 0; `simd` must not be wider than
// BestRowSimd().
void ThinRow8(win::BYTE* row, const win::BYTE* remove, win::LONG count, win::BYTE white,
              RowSimd simd = BestRowSimd());
