/*
 * Checks that `DbDateTimeText` writes "YYYY-MM-DD HH:MM:SS" rounded to the nearest second, and
 * that `TryDbTextToDateTime` accepts only well-formed dates and times.
 */
#include "framework7/data/db_date_time.h"

#include <gtest/gtest.h>

using delphi::EncodeDateTime;
using fw7::DbDateTimeText;
using fw7::TryDbTextToDateTime;

TEST(DbDateTime, TextRoundTripsToTheSecond) {
  EXPECT_EQ(DbDateTimeText(EncodeDateTime(2026, 3, 18, 14, 5, 9)), "2026-03-18 14:05:09");
  EXPECT_EQ(DbDateTimeText(EncodeDateTime(2026, 3, 18, 0, 0, 0)), "2026-03-18 00:00:00");
  // 23:59:59.6 rounds into the next day, not to "24:00:00".
  EXPECT_EQ(DbDateTimeText(EncodeDateTime(2025, 12, 31, 23, 59, 59, 600)), "2026-01-01 00:00:00");
  delphi::TDateTime t = 0;
  // The leap day 2024-02-29 parses; 2025-02-29 fails in the next test.
  ASSERT_TRUE(TryDbTextToDateTime("2024-02-29 23:59:58", t));
  EXPECT_EQ(DbDateTimeText(t), "2024-02-29 23:59:58");
}

TEST(DbDateTime, OnlyWellFormedDatesParse) {
  struct Case {
    const char* text;
    bool ok;
  };
  for (const Case& c : {Case{"2026-03-18", true}, Case{"2026-03-18 14:05", true}, Case{"2026-03-18T14:05:09.250", true},
                        Case{"2025-02-29", false}, Case{"2026-13-01", false}, Case{"2026-03-18 24:00:00", false},
                        Case{"2026-3-18", false}, Case{"2026-03-18 14:05:09x", false}, Case{"", false},
                        Case{"#03/18/2026#", false}, Case{"0000-01-01", false}}) {
    SCOPED_TRACE(c.text);
    // The -1 sentinel shows that a failed parse leaves the output unchanged.
    delphi::TDateTime t = -1;
    EXPECT_EQ(TryDbTextToDateTime(c.text, t), c.ok);
    if (!c.ok) {
      EXPECT_EQ(t, -1);
    }
  }
  delphi::TDateTime t = 0;
  ASSERT_TRUE(TryDbTextToDateTime("2026-03-18T14:05:09.250", t));
  // The optional 'T' separator and milliseconds are kept to within 1e-9 of a day.
  EXPECT_NEAR(t, EncodeDateTime(2026, 3, 18, 14, 5, 9, 250), 1e-9);
}
