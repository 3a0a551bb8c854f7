/*
 * Exercises NumberRules' range checks and clamping, and the helpers that read and format numbers
 * with a locale's decimal separator, by comparing their results with fixed values.
 */
#include <gtest/gtest.h>

#include "vcl/engines/number_rules.h"

namespace vcl {
namespace {

TEST(NumberRules, RangeMessagesAndTolerance) {
  // The leading true allows a small overshoot, so 75.0000005 passes here but fails for the rules
  // built with false below.
  NumberRules r{true, CheckRange::MinMax, 0, 75};
  EXPECT_EQ(r.RangeError(80), "Value is out of range [0..75]");
  EXPECT_EQ(r.RangeError(75.0000005), std::nullopt);  // within the tolerance
  EXPECT_EQ(r.Clamp(100), 75);
  EXPECT_EQ(r.Clamp(-5), 0);
  NumberRules exact{false, CheckRange::MinMax, 0, 75};
  EXPECT_EQ(exact.RangeError(75.0000005), "Value is out of range [0..75]");

  EXPECT_EQ((NumberRules{true, CheckRange::Min, 1, 0}.RangeError(0)), "'Value' must be greater than or equal '1'");
  EXPECT_EQ((NumberRules{true, CheckRange::Max, 0, 2.5}.RangeError(3)), "'Value' must be less than or equal '2.5'");
  // With CheckRange::None no value is refused, even though min 5 exceeds max 1.
  EXPECT_EQ((NumberRules{true, CheckRange::None, 5, 1}.RangeError(-1e300)), std::nullopt);
}

TEST(NumberRules, ReadsTextWithTheLocaleSeparator) {
  delphi::TFormatSettings s;
  s.DecimalSeparator = ',';
  // Empty text and a lone sign read as zero instead of failing.
  EXPECT_EQ(ReadNumberText("", s), 0.0);
  EXPECT_EQ(ReadNumberText("-", s), 0.0);
  EXPECT_EQ(ReadNumberText("+", s), 0.0);
  EXPECT_EQ(ReadNumberText("1,5", s), 1.5);
  // A period is refused when the separator is a comma, though an exponent is still read.
  EXPECT_EQ(ReadNumberText("1.5", s), std::nullopt);
  EXPECT_EQ(ReadNumberText("2e3", s), 2000.0);
  EXPECT_EQ(InvalidNumberMessage("x1"), "Invalid number: 'x1'");
  EXPECT_EQ(FormatNumber(1.5, 2, s), "1,50");
  EXPECT_EQ(FormatNumber(7, 0, s), "7");
}

}  // namespace
}  // namespace vcl
