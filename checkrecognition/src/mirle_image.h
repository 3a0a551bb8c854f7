// 8-bit grey images of one candidate area (300 dpi), the unit conversion and
// the threshold.
#pragma once
#include <cstdint>
#include <vector>

namespace mirle {

constexpr std::uint8_t kInk = 0;
constexpr std::uint8_t kPaper = 255;

// One intensity byte per pixel, rows from the top.
struct GreyImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;

  GreyImage() = default;
  GreyImage(int w, int h, std::uint8_t fill = kPaper)
      : width(w), height(h), pixels(std::size_t(w) * std::size_t(h), fill) {}
  std::uint8_t At(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
  std::uint8_t& At(int x, int y) { return pixels[std::size_t(y) * width + x]; }
};

// The prepared candidate: its grey map and whether it holds anything to look at.
struct MirleImage {
  GreyImage map;
  bool Enabled = false;
};

// floor(value / 2540 * dpi + 0.5): hundredths of a millimetre to pixels.
int HundredthMmToPixels(int value, int dpi);

// Each pixel becomes 255 when greater than threshold, else 0. May run in place.
void ThresholdImage(const GreyImage& source, GreyImage& target, std::uint8_t threshold);

// Turns the image by 180 degrees (reverses the pixel order).
void Rotate180(GreyImage& image);

// A weighted intensity of the three colour channels, 0..255; grey stays grey.
inline std::uint8_t Intensity(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return std::uint8_t((61u * red + 174u * green + 20u * blue + 127u) / 255u);
}

}  // namespace mirle
