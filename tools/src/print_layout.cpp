#include "tools/print_layout.h"

#include <algorithm>

using namespace win;

namespace {

// A device size that keeps position + size inside a LONG whatever the input.
constexpr int64_t kLargestSize = 1 << 30;

LONG NaturalSize(int32_t deviceResolution, int32_t pixels, int32_t resolution) {
  return static_cast<LONG>(std::min<int64_t>(int64_t(deviceResolution) * pixels / resolution, kLargestSize));
}

// Size and offset along one direction of the printable area.
void Place(LONG printable, bool noScale, LONG& size, LONG& offset) {
  if (noScale) {
    offset = std::max<LONG>((printable - size) / 2, 0);
  } else if (size > printable) {
    size = printable;
    offset = 0;
  } else {
    offset = (printable - size) / 2;
  }
}

}  // namespace

RECT SampleBandRect(int32_t printableWidth, int32_t printableHeight, int band) {
  return {0, static_cast<LONG>(int64_t(printableHeight) * band / kSampleBandCount), printableWidth,
          static_cast<LONG>(int64_t(printableHeight) * (band + 1) / kSampleBandCount)};
}

RECT BitmapTargetRect(const CDeviceMetrics& metrics, int32_t width, int32_t height, int32_t resolution,
                      bool noScale) {
  LONG w = NaturalSize(metrics.ResolutionX, width, resolution);
  LONG h = NaturalSize(metrics.ResolutionY, height, resolution);
  LONG x = 0, y = 0;
  Place(metrics.PrintableWidth, noScale, w, x);
  Place(metrics.PrintableHeight, noScale, h, y);
  return {x, y, x + w, y + h};
}
