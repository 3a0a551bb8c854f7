/*
 * Checks that encoded dates decode back and report the right weekday and day of the year.
 */
#include "delphi/date_time.h"

#include <gtest/gtest.h>

using namespace delphi;

namespace {

TEST(DateTime, DecodesTheCalendarDayWeekdayAndDayOfTheYear) {
  struct Case {
    int y, m, d, hour, weekday, yearDay;
  };
  // Weekdays count Monday as 1 through Sunday as 7, and the hour does not change the decoded day.
  for (const Case& c : {Case{2026, 3, 18, 15, 3, 77},   // a Wednesday afternoon
                        Case{2026, 3, 22, 0, 7, 81},    // a Sunday
                        Case{2024, 12, 31, 23, 2, 366},  // leap year's last day
                        Case{1899, 12, 30, 0, 6, 364}}) {
    SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d);
    const TDateTime t = EncodeDateTime(c.y, c.m, c.d, c.hour, 0, 0);
    int y = 0, m = 0, d = 0;
    DecodeDate(t, y, m, d);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(m, c.m);
    EXPECT_EQ(d, c.d);
    EXPECT_EQ(DayOfTheWeek(t), c.weekday);
    EXPECT_EQ(DayOfTheYear(t), c.yearDay);
  }
}

}  // namespace
