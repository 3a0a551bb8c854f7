#include "chart_time.h"

#include <gtest/gtest.h>

using namespace statsviewer;
using delphi::EncodeDateTime;
using Time = CTarvoChartTime;

namespace {

TDateTime Moment(int y, int m, int d, int h = 0, int n = 0) { return EncodeDateTime(y, m, d, h, n, 0); }

TEST(ChartTime, AlignToUnitEndsTheWindowAtTheNextBinStart) {
  struct Case {
    const char* what;
    TBinUnit unit;
    TDateTime t, expected;
  };
  // 2026-03-18 is a Wednesday.
  for (const Case& c : {Case{"day, morning", TBinUnit::Day, Moment(2026, 3, 15, 10), Moment(2026, 3, 16)},
                        Case{"day, midnight", TBinUnit::Day, Moment(2026, 3, 15), Moment(2026, 3, 15)},
                        Case{"week, Wednesday", TBinUnit::Week, Moment(2026, 3, 18, 15), Moment(2026, 3, 22)},
                        Case{"week, Sunday midnight", TBinUnit::Week, Moment(2026, 3, 22), Moment(2026, 3, 22)},
                        Case{"week, Saturday night", TBinUnit::Week, Moment(2026, 3, 21, 23), Moment(2026, 3, 22)},
                        Case{"month, last evening", TBinUnit::Month, Moment(2026, 1, 31, 23), Moment(2026, 2, 1)},
                        Case{"month, first midnight", TBinUnit::Month, Moment(2026, 3, 1), Moment(2026, 4, 1)},
                        Case{"month, December", TBinUnit::Month, Moment(2025, 12, 31, 23), Moment(2026, 1, 1)},
                        Case{"year, New Year's Eve", TBinUnit::Year, Moment(2025, 12, 31, 23), Moment(2026, 1, 1)},
                        Case{"year, leap day", TBinUnit::Year, Moment(2024, 2, 29), Moment(2025, 1, 1)},
                        Case{"hour", TBinUnit::Hour, Moment(2026, 3, 15, 10, 59), Moment(2026, 3, 15, 10)}}) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(Time::AlignToUnit(c.unit, 1, c.t), c.expected, 1e-9);
  }
  EXPECT_EQ(Time::AlignToUnit(TBinUnit::Day, 0, Moment(2026, 3, 15, 10)), Moment(2026, 3, 15, 10));
}

TEST(ChartTime, MonthAndYearStepsSnapToTheFirstDay) {
  EXPECT_EQ(Time::StepBack(TBinUnit::Month, 6, Moment(2026, 7, 1)), Moment(2026, 1, 1));
  EXPECT_EQ(Time::StepForward(TBinUnit::Month, 1, Moment(2026, 1, 1)), Moment(2026, 2, 1));
  EXPECT_EQ(Time::StepForward(TBinUnit::Month, 1, Moment(2026, 1, 31)), Moment(2026, 3, 1));  // no 31 February: the first of March
  EXPECT_EQ(Time::StepBack(TBinUnit::Year, 3, Moment(2026, 1, 1)), Moment(2023, 1, 1));
  EXPECT_EQ(Time::StepForward(TBinUnit::Year, 2, Moment(2024, 1, 1, 6)), Moment(2026, 1, 1, 6));  // time of day kept
  EXPECT_EQ(Time::StepBack(TBinUnit::Week, 6, Moment(2026, 3, 22)), Moment(2026, 2, 8));
  EXPECT_NEAR(Time::StepForward(TBinUnit::Hour, 3, Moment(2026, 3, 15)), Moment(2026, 3, 15, 3), 1e-9);
}

TEST(ChartTime, BinIndexOfFindsTheCalendarBin) {
  EXPECT_EQ(Time::BinIndexOf(TBinUnit::Month, Moment(2026, 2, 28), Moment(2026, 1, 1)), 1);
  EXPECT_EQ(Time::BinIndexOf(TBinUnit::Month, Moment(2026, 3, 1), Moment(2026, 1, 1)), 2);
  EXPECT_EQ(Time::BinIndexOf(TBinUnit::Month, Moment(2026, 1, 31, 23), Moment(2026, 1, 1)), 0);
  // Four years of months: dividing by 31 alone falls a bin short.
  EXPECT_EQ(Time::BinIndexOf(TBinUnit::Month, Moment(2030, 1, 15), Moment(2026, 1, 1)), 48);
  EXPECT_EQ(Time::BinIndexOf(TBinUnit::Year, Moment(2025, 12, 31, 23), Moment(2023, 1, 1)), 2);
  EXPECT_EQ(Time::BinIndexOf(TBinUnit::Week, Moment(2026, 3, 21, 23), Moment(2026, 2, 8)), 5);
  EXPECT_EQ(Time::BinIndexOf(TBinUnit::Day, Moment(2026, 3, 14), Moment(2026, 3, 15)), -1);
  EXPECT_EQ(Time::BinIndexOf(TBinUnit(9), Moment(2026, 3, 14), Moment(2026, 3, 15)), -1);
}

TEST(ChartTime, CountBinsCoversTheWindowAndNeverLoops) {
  EXPECT_EQ(Time::CountBins(TBinUnit::Day, 1, Moment(2026, 3, 22), Moment(2026, 3, 15)), 7);
  EXPECT_EQ(Time::CountBins(TBinUnit::Week, 1, Moment(2026, 3, 22), Moment(2026, 2, 8)), 6);
  EXPECT_EQ(Time::CountBins(TBinUnit::Month, 1, Moment(2026, 4, 1), Moment(2025, 10, 1)), 6);
  EXPECT_EQ(Time::CountBins(TBinUnit::Year, 1, Moment(2026, 1, 1), Moment(2023, 1, 1)), 3);
  EXPECT_EQ(Time::CountBins(TBinUnit::Day, 2, Moment(2026, 3, 22), Moment(2026, 3, 15)), 4);
  EXPECT_EQ(Time::CountBins(TBinUnit::Day, 1, Moment(2026, 3, 15), Moment(2026, 3, 15)), 1);  // empty window
  EXPECT_EQ(Time::CountBins(TBinUnit::Day, 0, Moment(2026, 3, 22), Moment(2026, 3, 15)), 7);  // interval 0 counts as 1
  EXPECT_EQ(Time::CountBins(TBinUnit::Day, -3, Moment(2026, 3, 22), Moment(2026, 3, 15)), 7);
  EXPECT_EQ(Time::CountBins(TBinUnit(9), 1, Moment(2026, 3, 22), Moment(2026, 3, 15)), 1);
  EXPECT_EQ(Time::CountBins(TBinUnit::Minute, 1, 1e12, 0), kMostBins);
}

TEST(ChartTime, LabelsUseTheFormatWithoutTouchingTheProcessSettings) {
  const delphi::TFormatSettings before = delphi::FormatSettings();
  EXPECT_EQ(Time::FormatBinLabel("ddd, mm/dd", Moment(2026, 3, 18)), "Wed, 03/18");
  EXPECT_EQ(Time::FormatBinLabel("mmm", Moment(2026, 3, 1)), "Mar");
  EXPECT_EQ(Time::FormatBinLabel("yyyy", Moment(2026, 1, 1)), "2026");
  EXPECT_EQ(Time::FormatBinLabel("hh:mm am/pm", Moment(2026, 3, 18, 14, 5)), "02:05 pm");
  EXPECT_EQ(Time::FormatRangeLabel("mm/dd", Moment(2026, 3, 15), Moment(2026, 3, 21)), "03/15 - 03/21");
  EXPECT_EQ(delphi::FormatSettings().ShortDateFormat, before.ShortDateFormat);
  EXPECT_EQ(delphi::FormatSettings().LongTimeFormat, before.LongTimeFormat);
}

}  // namespace
