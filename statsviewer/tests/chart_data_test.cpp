#include "chart_data.h"

#include <gtest/gtest.h>

using namespace statsviewer;
using delphi::EncodeDateTime;

namespace {

TDateTime At(int y, int m, int d, int h = 0, int n = 0) { return EncodeDateTime(y, m, d, h, n, 0); }

TEST(ChartData, RowsGoToTheirBinsByKindAndTheAverageIsPerPrintedPage) {
  const TDateTime start = At(2026, 3, 15), end = At(2026, 3, 22);
  TPelnorChartData data = EmptyChartData(TBinUnit::Day, 1, start, end);
  ASSERT_EQ(data.size(), 7u);
  AddUsageRow(data, TBinUnit::Day, start, {1, 3, 40, 1, At(2026, 3, 16, 9)});   // a printed check
  AddUsageRow(data, TBinUnit::Day, start, {2, 5, 0, 0, At(2026, 3, 17, 9)});    // PDF only
  AddUsageRow(data, TBinUnit::Day, start, {3, 2, 0, 0, At(2026, 3, 17, 10)});   // an image
  AddUsageRow(data, TBinUnit::Day, start, {1, 4, 50, 0, At(2026, 3, 21, 23)});
  AddUsageRow(data, TBinUnit::Day, start, {1, 9, 75, 0, At(2026, 3, 22, 0, 0)});  // the minute after the end
  AddUsageRow(data, TBinUnit::Day, start, {1, 9, 75, 0, At(2026, 3, 14, 23)});    // before the start
  EXPECT_EQ(data[1], (TPelnorChartRecord{3, 3, 0, 0, 120}));
  EXPECT_EQ(data[2], (TPelnorChartRecord{0, 0, 5, 2, 0}));
  EXPECT_EQ(data[6], (TPelnorChartRecord{4, 0, 0, 0, 200}));
  double pages = 0;
  for (const auto& bin : data) pages += bin[0] + bin[2] + bin[3];
  EXPECT_EQ(pages, 14);

  const TPelnorChartData average = AverageSavings(data);
  EXPECT_EQ(average[1][0], 40);
  EXPECT_EQ(average[2][0], 0);  // PDF pages only
  EXPECT_EQ(average[6][0], 50);
}

TEST(ChartData, TheFilterNamesTheUserAndThePrinterWhenChosen) {
  EXPECT_EQ(UsageFilter(-1, -1), "");
  EXPECT_EQ(UsageFilter(-1, 0), "");
  EXPECT_EQ(UsageFilter(0, -1), " and  (UserID = 0) ");
  EXPECT_EQ(UsageFilter(3, 7), " and  (UserID = 3)  and  (PrinterID = 7) ");
  EXPECT_EQ(UsageFilter(-1, 7), " and  (PrinterID = 7) ");
}

}  // namespace
