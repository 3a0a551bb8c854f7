/*
 * Pixel helpers for candidate images: a conversion from units to pixels, a threshold and a half
 * turn.
 */
#include "mirle_image.h"

#include <algorithm>
#include <cmath>

namespace mirle {

// E.g. 1000 hundredths of a millimetre at 300 dpi: 1000 / 2540 × 300 = 118.1, which rounds to 118.
int HundredthMmToPixels(int value, int dpi) { return int(std::floor(double(value) / 2540.0 * dpi + 0.5)); }

void ThresholdImage(const GreyImage& source, GreyImage& target, std::uint8_t threshold) {
  if (&target != &source) {
    target.width = source.width;
    target.height = source.height;
    target.pixels.resize(source.pixels.size());
  }
  std::transform(source.pixels.begin(), source.pixels.end(), target.pixels.begin(),
                 [threshold](std::uint8_t v) { return v > threshold ? kPaper : kInk; });
}

void Rotate180(GreyImage& image) { std::reverse(image.pixels.begin(), image.pixels.end()); }

}  // namespace mirle
