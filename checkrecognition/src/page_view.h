// Read access to the pixels of a page bitmap, and the copy of one area of it
// into a grey candidate image.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "mirle_image.h"

namespace mirle {

struct PageView {
  int width = 0;
  int height = 0;
  int bytesPerPixel = 1;  // 1: colour-table index; 3: blue, green, red; 4: blue, green, red, unused
  const std::uint8_t* topRow = nullptr;
  std::ptrdiff_t rowStride = 0;  // bytes from a row to the one below it (negative for bottom-up bitmaps)
  std::array<std::uint8_t, 256> greyOfIndex{};  // the grey of each colour-table entry (1 byte per pixel)

  const std::uint8_t* Row(int y) const { return topRow + std::ptrdiff_t(y) * rowStride; }
};

// Copies the area (x, y, w, h) of the page into a targetWidth × targetHeight
// grey image. A target pixel takes the darkest of the source pixels it
// covers, so that shrinking keeps thin strokes of ink; whatever the area
// takes from outside the page is paper.
GreyImage CopyPageArea(const PageView& page, int x, int y, int w, int h, int targetWidth, int targetHeight);

}  // namespace mirle
