// DIB sections for tests and benchmarks: a page bitmap in one line.
#pragma once
#include "platform/gdi_bitmap.h"

namespace testing_support {

// Colour-table entry i of a grey ramp: (i, i, i).
win::RGBQUAD GreyRamp(int i);

// A DIB section of `bitCount` bits (a negative height is top-down) whose
// colour table, for 8 bits, holds color(0) .. color(255); `bits` gets the pixels.
win::HBITMAP DibSection(win::LONG width, win::LONG height, win::WORD bitCount, void** bits,
                        win::RGBQUAD (*color)(int) = GreyRamp);

}  // namespace testing_support
