/*
 * Builds a DIB section from one buffer that holds a header and a 256-entry colour table, filled by
 * the given colour function, and hands the pixels back through bits.
 */
#include "testing/dib_section.h"

#include <vector>

namespace testing_support {

using namespace win;

RGBQUAD GreyRamp(int i) { return RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0}; }

HBITMAP DibSection(LONG width, LONG height, WORD bitCount, void** bits, RGBQUAD (*color)(int)) {
  // The colour table must follow the header directly, so both share this buffer, sized for all 256
  // entries whatever the bit count.
  std::vector<BYTE> block(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
  auto* info = reinterpret_cast<BITMAPINFO*>(block.data());
  info->bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, bitCount, BI_RGB, 0, 0, 0, 0, 0};
  auto* colors = reinterpret_cast<RGBQUAD*>(block.data() + sizeof(BITMAPINFOHEADER));
  for (int i = 0; i < 256; ++i) colors[i] = color(i);
  return CreateDIBSection(nullptr, info, DIB_RGB_COLORS, bits, nullptr, 0);
}

}  // namespace testing_support
