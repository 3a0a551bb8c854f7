// The sums behind the usage charts: pages per bin and print-out kind, the
// savings sum of the printed pages, and the average savings per bin.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "chart_time.h"

namespace statsviewer {

// Per bin: [0] printed pages (checks included), [1] printed check pages,
// [2] PDF pages, [3] image pages, [4] SparSetting x pages of the printed jobs.
using TPelnorChartRecord = std::array<double, 5>;
using TPelnorChartData = std::vector<TPelnorChartRecord>;

// One row of UsageHistory as the history chart reads it.
// Every user writes the statistics file: its numbers are read whole, however
// large, and the counts that are summed as they are summed.
struct UsageRow {
  std::int64_t PrintOutFormatID = 0;
  double NumOfPages = 0;
  double SparSetting = 0;
  std::int64_t IsCheckDocument = 0;
  TDateTime PrintTime = 0;
};

// Zeroed bins for the window.
TPelnorChartData EmptyChartData(TBinUnit unit, int interval, TDateTime windowStart, TDateTime windowEnd);
// Adds a row to its bin; rows outside the bins are left out.
void AddUsageRow(TPelnorChartData& data, TBinUnit unit, TDateTime windowStart, const UsageRow& row);
// The average chart's data: [0] of each bin is the average savings in
// percent of its printed pages, 0 without printed pages.
TPelnorChartData AverageSavings(const TPelnorChartData& source);

// The history chart's extra filter for a user id (-1: all) and a printer id
// (-1 or 0: all): "" or " and  (UserID = u)  and  (PrinterID = p) ".
std::string UsageFilter(int userId, int printerId);

}  // namespace statsviewer
