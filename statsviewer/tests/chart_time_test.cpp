#include "chart_time.h"

#include <gtest/gtest.h>

using namespace statsviewer;
using delphi::EncodeDateTime;
using Time = CTarvoChartTime;

namespace {

TDateTime At(int y, int m, int d, int h = 0, int n = 0) { return EncodeDateTime(y, m, d, h, n, 0); }

TEST(ChartTime, AlignToUnitEndsTheWindowAtTheNextBinStart) {
  struct Case {
    const char* what;
    TBinUnit unit;
    TDateTime t, expected;
  };
  // 2026-03-18 is a Wednesday.
  for (const Case& c : {Case{"day, morning", TBinUnit::Day, At(2026, 3, 15, 10), At(2026, 3, 16)},
                        Case{"day, midnight", TBinUnit::Day, At(2026, 3, 15), At(2026, 3, 15)},
                        Case{"week, Wednesday", TBinUnit::Week, At(2026, 3, 18, 15), At(2026, 3, 22)},
                        Case{"week, Sunday midnight", TBinUnit::Week, At(2026, 3, 22), At(2026, 3, 22)},
                        Case{"week, Saturday night", TBinUnit::Week, At(2026, 3, 21, 23), At(2026, 3, 22)},
                        Case{"month, last evening", TBinUnit::Month, At(2026, 1, 31, 23), At(2026, 2, 1)},
                        Case{"month, first midnight", TBinUnit::Month, At(2026, 3, 1), At(2026, 4, 1)},
                        Case{"month, December", TBinUnit::Month, At(2025, 12, 31, 23), At(2026, 1, 1)},
                        Case{"year, New Year's Eve", TBinUnit::Year, At(2025, 12, 31, 23), At(2026, 1, 1)},
                        Case{"year, leap day", TBinUnit::Year, At(2024, 2, 29), At(2025, 1, 1)},
                        Case{"hour", TBinUnit::Hour, At(2026, 3, 15, 10, 59), At(2026, 3, 15, 10)}}) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(Time::AlignToUnit(c.unit, 1, c.t), c.expected, 1e-9);
  }
  EXPECT_EQ(Time::AlignToUnit(TBinUnit::Day, 0, At(2026, 3, 15, 10)), At(2026, 3, 15, 10));
}

TEST(ChartTime, MonthAndYearStepsSnapToTheFirstDay) {
  EXPECT_EQ(Time::StepBack(TBinUnit::Month, 6, At(2026, 7, 1)), At(2026, 1, 1));
  EXPECT_EQ(Time::StepForward(TBinUnit::Month, 1, At(2026, 1, 1)), At(2026, 2, 1));
  EXPECT_EQ(Time::StepForward(TBinUnit::Month, 1, At(2026, 1, 31)), At(2026, 3, 1));  // no 31 February: the first of March
  EXPECT_EQ(Time::StepBack(TBinUnit::Year, 3, At(2026, 1, 1)), At(2023, 1, 1));
  EXPECT_EQ(Time::StepForward(TBinUnit::Year, 2, At(2024, 1, 1, 6)), At(2026, 1, 1, 6));  // time of day kept
  EXPECT_EQ(Time::StepBack(TBinUnit::Week, 6, At(2026, 3, 22)), At(2026, 2, 8));
  EXPECT_NEAR(Time::StepForward(TBinUnit::Hour, 3, At(2026, 3, 15)), At(2026, 3, 15, 3), 1e-9);
}

TEST(ChartTime, BinIndexOfFindsTheCalendarBin) {
  EXPECT_EQ(Time::BinIndexOf(TBinUnit::Month, At(2026, 2, 28), At(2026, 1, 1)), 1);
  EXPECT_EQ(Time::BinIndexOf(TBinUnit::Month, At(2026, 3, 1), At(2026, 1, 1)), 2);
  EXPECT_EQ(Time::BinIndexOf(TBinUnit::Month, At(2026, 1, 31, 23), At(2026, 1, 1)), 0);
  // Four years of months: dividing by 31 alone falls a bin short.
  EXPECT_EQ(Time::BinIndexOf(TBinUnit::Month, At(2030, 1, 15), At(2026, 1, 1)), 48);
  EXPECT_EQ(Time::BinIndexOf(TBinUnit::Year, At(2025, 12, 31, 23), At(2023, 1, 1)), 2);
  EXPECT_EQ(Time::BinIndexOf(TBinUnit::Week, At(2026, 3, 21, 23), At(2026, 2, 8)), 5);
  EXPECT_EQ(Time::BinIndexOf(TBinUnit::Day, At(2026, 3, 14), At(2026, 3, 15)), -1);
  EXPECT_EQ(Time::BinIndexOf(TBinUnit(9), At(2026, 3, 14), At(2026, 3, 15)), -1);
}

TEST(ChartTime, CountBinsCoversTheWindowAndNeverLoops) {
  EXPECT_EQ(Time::CountBins(TBinUnit::Day, 1, At(2026, 3, 22), At(2026, 3, 15)), 7);
  EXPECT_EQ(Time::CountBins(TBinUnit::Week, 1, At(2026, 3, 22), At(2026, 2, 8)), 6);
  EXPECT_EQ(Time::CountBins(TBinUnit::Month, 1, At(2026, 4, 1), At(2025, 10, 1)), 6);
  EXPECT_EQ(Time::CountBins(TBinUnit::Year, 1, At(2026, 1, 1), At(2023, 1, 1)), 3);
  EXPECT_EQ(Time::CountBins(TBinUnit::Day, 2, At(2026, 3, 22), At(2026, 3, 15)), 4);
  EXPECT_EQ(Time::CountBins(TBinUnit::Day, 1, At(2026, 3, 15), At(2026, 3, 15)), 1);  // empty window
  EXPECT_EQ(Time::CountBins(TBinUnit::Day, 0, At(2026, 3, 22), At(2026, 3, 15)), 7);  // interval 0 counts as 1
  EXPECT_EQ(Time::CountBins(TBinUnit::Day, -3, At(2026, 3, 22), At(2026, 3, 15)), 7);
  EXPECT_EQ(Time::CountBins(TBinUnit(9), 1, At(2026, 3, 22), At(2026, 3, 15)), 1);
  EXPECT_EQ(Time::CountBins(TBinUnit::Minute, 1, 1e12, 0), kMostBins);
}

TEST(ChartTime, LabelsUseTheFormatWithoutTouchingTheProcessSettings) {
  const delphi::TFormatSettings before = delphi::FormatSettings();
  EXPECT_EQ(Time::FormatBinLabel("ddd, mm/dd", At(2026, 3, 18)), "Wed, 03/18");
  EXPECT_EQ(Time::FormatBinLabel("mmm", At(2026, 3, 1)), "Mar");
  EXPECT_EQ(Time::FormatBinLabel("yyyy", At(2026, 1, 1)), "2026");
  EXPECT_EQ(Time::FormatBinLabel("hh:mm am/pm", At(2026, 3, 18, 14, 5)), "02:05 pm");
  EXPECT_EQ(Time::FormatRangeLabel("mm/dd", At(2026, 3, 15), At(2026, 3, 21)), "03/15 - 03/21");
  EXPECT_EQ(delphi::FormatSettings().ShortDateFormat, before.ShortDateFormat);
  EXPECT_EQ(delphi::FormatSettings().LongTimeFormat, before.LongTimeFormat);
}

}  // namespace
