/*
 * Checks that ProgressPercent and RangePercent round to the nearest percent, hold at 100, and give
 * nullopt for a zero total, negative progress, a position below min, or min not below max.
 */
#include "vcl/engines/progress.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(Progress, PercentRoundsToNearestAndStaysInItsRange) {
  // 1/200 is 0.5% and rounds up to 1, while 1/400 is 0.25% and rounds down to 0; the last two rows
  // expect exact results near the type limits.
  const struct {
    long long done, total;
    std::optional<int> percent;
  } cases[] = {
      {1, 400, 0},     {1, 200, 1},   {100, 200, 50}, {200, 200, 100},
      {300, 200, 100},  // past the end: held at 100
      {5, 0, std::nullopt},  {-1, 10, std::nullopt},
      {INT_MAX, INT_MAX, 100}, {LLONG_MAX / 2, LLONG_MAX, 50},
  };
  for (const auto& c : cases) EXPECT_EQ(vcl::ProgressPercent(c.done, c.total), c.percent) << c.done << "/" << c.total;
}

TEST(Progress, RangeNeedsMinBelowMaxAndPositionFromMin) {
  EXPECT_EQ(vcl::RangePercent(15, 10, 20), 50);
  EXPECT_EQ(vcl::RangePercent(5, 0, 0), std::nullopt);
  EXPECT_EQ(vcl::RangePercent(9, 10, 20), std::nullopt);
  EXPECT_EQ(vcl::RangePercent(INT_MAX, INT_MIN, INT_MAX), 100);  // the span needs 33 bits
  EXPECT_EQ(vcl::RangePercent(0, INT_MIN, INT_MAX), 50);
}

}  // namespace
