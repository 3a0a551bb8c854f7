// Draws the sample page's picture, "Sample.bmp": solids, colour swatches, a
// grey ramp and fine lines, the things whose look changes with the savings
// level. 300 dpi, shaped for one band of a Letter page (about 7.8 × 1.75 in).
#include <cmath>
#include <cstdio>
#include <exception>

#include "platform/gdi_bitmap.h"
#include "platform/gdi_bmp.h"

using namespace win;

namespace {

constexpr LONG kWidth = 2330;
constexpr LONG kHeight = 525;

struct Colour {
  BYTE red, green, blue;
};
constexpr Colour kWhite{255, 255, 255};
constexpr Colour kBlack{0, 0, 0};

class Canvas {
 public:
  explicit Canvas(BYTE* bits) : m_bits(bits) {}
  void Put(LONG x, LONG y, Colour c) {
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
    BYTE* p = m_bits + size_t(kHeight - 1 - y) * kRowBytes + size_t(x) * 3;  // bottom-up rows
    p[0] = c.blue;
    p[1] = c.green;
    p[2] = c.red;
  }
  void Fill(LONG left, LONG top, LONG right, LONG bottom, Colour c) {
    for (LONG y = top; y < bottom; ++y)
      for (LONG x = left; x < right; ++x) Put(x, y, c);
  }
  // A ring between two radii (inner 0: a disc).
  void Ring(LONG cx, LONG cy, double outer, double inner, Colour c) {
    for (LONG y = cy - LONG(outer); y <= cy + LONG(outer); ++y)
      for (LONG x = cx - LONG(outer); x <= cx + LONG(outer); ++x) {
        const double d = std::hypot(double(x - cx), double(y - cy));
        if (d <= outer && d >= inner) Put(x, y, c);
      }
  }

 private:
  static constexpr DWORD kRowBytes = DibRowBytes(kWidth, 24);
  BYTE* m_bits;
};

void Draw(Canvas& canvas) {
  canvas.Fill(0, 0, kWidth, kHeight, kWhite);
  // A frame, and a target of solid black rings on the left.
  canvas.Fill(0, 0, kWidth, 8, kBlack);
  canvas.Fill(0, kHeight - 8, kWidth, kHeight, kBlack);
  canvas.Fill(0, 0, 8, kHeight, kBlack);
  canvas.Fill(kWidth - 8, 0, kWidth, kHeight, kBlack);
  for (double radius = 220; radius > 0; radius -= 60) canvas.Ring(262, 262, radius, radius - 30, kBlack);
  canvas.Ring(262, 262, 25, 0, kBlack);

  // Colour swatches over a grey ramp from black to white.
  const Colour swatches[] = {{0, 255, 255}, {255, 0, 255}, {255, 255, 0}, {0, 0, 0},
                             {255, 0, 0},   {0, 160, 0},   {0, 0, 255}};
  LONG x = 540;
  for (const Colour& c : swatches) {
    canvas.Fill(x, 40, x + 150, 280, c);
    x += 170;
  }
  for (int step = 0; step <= 10; ++step) {
    const BYTE level = static_cast<BYTE>(step * 255 / 10);
    canvas.Fill(540 + step * 107, 320, 540 + (step + 1) * 107, 485, {level, level, level});
  }

  // Lines one to six pixels wide, and a solid block for comparison.
  LONG left = 1770;
  for (LONG width = 1; width <= 6; ++width) {
    canvas.Fill(left, 40, left + width, 485, kBlack);
    left += width + 24;
  }
  for (LONG y = 40; y < 485; y += 40) canvas.Fill(1770, y, 1900, y + 2, kBlack);
  canvas.Fill(1960, 40, 2290, 485, kBlack);
  canvas.Ring(2125, 262, 120, 0, kWhite);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.bmp\n", argv[0]);
    return 2;
  }
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), kWidth, kHeight, 1, 24, BI_RGB, 0, 11811, 11811, 0, 0};  // 300 dpi
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr) {
    std::fprintf(stderr, "cannot create the bitmap\n");
    return 1;
  }
  Canvas canvas(static_cast<BYTE*>(bits));
  Draw(canvas);
  int result = 0;
  try {
    platform::SaveBmpFile(bitmap, argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    result = 1;
  }
  DeleteObject(bitmap);
  return result;
}
