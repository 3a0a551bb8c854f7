/*
 * Tests number and date-time parsing against expected results, including input that must be
 * refused.
 */
#include "delphi/conversions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "delphi/date_time.h"

using namespace delphi;

// Each row gives the text, whether the 32-bit parse accepts it and its value, and the same for 64
// bits. Hex written with "$" wraps into the signed type, so "$FFFFFFFF" is -1 in 32 bits but
// 4294967295 in 64; one past either range is refused.
TEST(Conversions, WholeNumbersIn32And64Bits) {
  struct Case {
    std::string text;
    bool ok32;
    std::int32_t v32;
    bool ok64;
    std::int64_t v64;
  } cases[] = {
      {"12", true, 12, true, 12},
      {" -2147483648", true, INT32_MIN, true, INT32_MIN},
      {"2147483648", false, 0, true, 2147483648LL},
      {"$FFFFFFFF", true, -1, true, 0xFFFFFFFFLL},
      {"9223372036854775807", false, 0, true, INT64_MAX},
      {"-9223372036854775808", false, 0, true, INT64_MIN},
      {"9223372036854775808", false, 0, false, 0},
      {"$FFFFFFFFFFFFFFFF", false, 0, true, -1},
      {"12abc", false, 0, false, 0},
      {"", false, 0, false, 0},
  };
  for (const Case& c : cases) {
    std::int32_t v32 = 0;
    std::int64_t v64 = 0;
    EXPECT_EQ(TryStrToInt(c.text, v32), c.ok32) << c.text;
    // The value is checked only when the parse is meant to succeed.
    if (c.ok32) {
      EXPECT_EQ(v32, c.v32) << c.text;
    }
    EXPECT_EQ(TryStrToInt64(c.text, v64), c.ok64) << c.text;
    if (c.ok64) {
      EXPECT_EQ(v64, c.v64) << c.text;
    }
  }
}

TEST(Conversions, DatesAndTimesReadBackInTheirFormats) {
  TFormatSettings s;
  s.ShortDateFormat = "dd.MM.yyyy";
  s.DateSeparator = '.';
  s.LongTimeFormat = "hh:nn:ss";
  s.TwoDigitYearCenturyWindow = 50;
  const TDateTime value = EncodeDateTime(2024, 2, 29, 13, 5, 9);
  TDateTime back = 0;
  // Formatting with these settings and parsing the result back must give the same moment.
  ASSERT_TRUE(TryStrToDateTime(DateTimeToStr(value, s), back, s));
  EXPECT_NEAR(back, value, 1e-9);
  ASSERT_TRUE(TryStrToDate("1.2.99", back, s));  // the window puts 99 in the last century
  EXPECT_EQ(back, EncodeDateTime(1999, 2, 1, 0, 0, 0));
  // Parsing checks the calendar and the whole text: February 30 and a trailing letter both fail.
  EXPECT_FALSE(TryStrToDate("30.02.2024", back, s));
  EXPECT_FALSE(TryStrToDate("1.2.2024x", back, s));

  TFormatSettings us;  // m/d/yy, 12-hour clock
  ASSERT_TRUE(TryStrToDate("2/29/2024", back, us));
  EXPECT_EQ(back, EncodeDateTime(2024, 2, 29, 0, 0, 0));
  ASSERT_TRUE(TryStrToTime("1:05:09 pm", back, us));
  EXPECT_NEAR(back, (13 * 3600 + 5 * 60 + 9) / 86400.0, 1e-9);
  EXPECT_FALSE(TryStrToTime("25:00", back, us));
  EXPECT_FALSE(TryStrToTime("13:00 pm", back, us));
}
