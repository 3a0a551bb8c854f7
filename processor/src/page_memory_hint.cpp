/*
 * Estimates a page bitmap's byte size for a bmp device at a resolution. The size is a 40-byte info
 * header, plus a colour table of 2^bits four-byte entries up to 8 bits per pixel, plus rows padded
 * to 4 bytes. An unknown paper code falls back to Letter. An unknown device, a non-positive
 * resolution or no paper gives 0.
 */
#include "processor/page_memory_hint.h"

#include <cmath>

#include "platform/gdi_device.h"
#include "text_compare.h"

namespace {

constexpr std::size_t kInfoHeaderBytes = 40;

int BitsPerPixel(const std::string& device) {
  struct Depth {
    const char* device;
    int bits;
  };
  static constexpr Depth kDepths[] = {{"bmpmono", 1}, {"bmp16", 4},   {"bmp256", 8},
                                      {"bmpgray", 8}, {"bmp16m", 24}, {"bmp32b", 32}};
  for (const Depth& d : kDepths)
    if (EqualsNoCase(device, d.device)) return d.bits;
  return 0;
}

}  // namespace

std::size_t ExpectedPageBytes(int32_t paperCode, int32_t resolution, const std::string& device) {
  const int bits = BitsPerPixel(device);
  const platform::PaperSize* paper = platform::StandardPaper(static_cast<int16_t>(paperCode));
  if (paper == nullptr) paper = platform::StandardPaper(win::DMPAPER_LETTER);
  if (bits == 0 || paper == nullptr || resolution <= 0) return 0;
  auto pixels = [resolution](int tenthsMm) { return static_cast<std::size_t>(std::ceil(tenthsMm * resolution / 254.0)); };
  // For example, a 2159-tenths width at 300 dpi gives ceil(2159*300/254) = 2550 pixels. At 1 bit
  // per pixel, (2550+31)/32*4 = 320 bytes per row.
  const std::size_t rowBytes = (pixels(paper->width) * bits + 31) / 32 * 4;
  const std::size_t colors = bits <= 8 ? std::size_t(1) << bits : 0;
  return kInfoHeaderBytes + 4 * colors + rowBytes * pixels(paper->length);
}
