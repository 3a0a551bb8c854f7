/*
 * Checks the print layout helpers against a 600-dpi printer: BitmapTargetRect must shrink a bitmap
 * to the printable area, keep its natural size, or centre it, and SampleBandRect must split the
 * printable height into bands that leave no gaps.
 */
#include "tools/print_layout.h"

#include <gtest/gtest.h>

#include <climits>

using namespace win;

namespace {

// A 600-dpi printer whose printable area is 4800 × 6360 pixels.
CDeviceMetrics Printer600() {
  CDeviceMetrics metrics;
  metrics.PrintableWidth = 4800;
  metrics.PrintableHeight = 6360;
  metrics.ResolutionX = metrics.ResolutionY = 600;
  return metrics;
}

// A bitmap's size in printer pixels is its size × 600 / its resolution; 600×600 at 300 dpi gives
// 1200×1200, centred at (4800−1200)/2 = 1800 across and (6360−1200)/2 = 2580 down.
TEST(BitmapTargetRect, FittedOrNaturalSizeCentred) {
  struct Case {
    int32_t width, height, resolution;
    bool noScale;
    RECT target;
  } cases[] = {
      {1275, 1650, 150, false, {0, 0, 4800, 6360}},     // too large both ways: the printable area
      {1275, 1650, 150, true, {0, 0, 5100, 6600}},      // natural size from the top left corner
      {600, 600, 300, false, {1800, 2580, 3000, 3780}},  // fits: centred
      {600, 600, 300, true, {1800, 2580, 3000, 3780}},
      {3000, 300, 300, false, {0, 2880, 4800, 3480}},   // squeezed only across
      {300, 4000, 300, false, {2100, 0, 2700, 6360}},   // squeezed only down
      {3000, 300, 300, true, {0, 2880, 6000, 3480}},
      {INT_MAX, 10, 1, true, {0, 180, 1 << 30, 6180}},   // no overflow, whatever the numbers
  };
  for (const auto& c : cases) {
    RECT target = BitmapTargetRect(Printer600(), c.width, c.height, c.resolution, c.noScale);
    EXPECT_TRUE(EqualRect(&target, &c.target))
        << c.width << "x" << c.height << "@" << c.resolution << (c.noScale ? " -noscale" : "") << ": "
        << target.left << "," << target.top << "," << target.right << "," << target.bottom;
  }
}

TEST(SampleBandRect, SixBandsCoverThePrintableHeightWithoutGaps) {
  for (int32_t height : {6360, 6300, 3150, 1001, 5, 0}) {
    LONG expectedTop = 0;
    // Each band must start where the previous one ended, so the last bottom equals the height,
    // including the five-pixel and zero heights.
    for (int band = 0; band < kSampleBandCount; ++band) {
      RECT rect = SampleBandRect(4800, height, band);
      EXPECT_EQ(rect.left, 0);
      EXPECT_EQ(rect.right, 4800);
      EXPECT_EQ(rect.top, expectedTop) << height << " band " << band;
      EXPECT_GE(rect.bottom, rect.top);
      expectedTop = rect.bottom;
    }
    EXPECT_EQ(expectedTop, height);
  }
  // For 6360 the bands are equal: 6360 / 6 = 1060, so band 5 starts at 5 × 1060 = 5300.
  RECT first = SampleBandRect(4800, 6360, 0), last = SampleBandRect(4800, 6360, 5);
  EXPECT_EQ(first.bottom, 1060);
  EXPECT_EQ(last.top, 5300);
}

}  // namespace
