/*
 * Builds the binned sums: EmptyChartData sizes the bins, AddUsageRow adds each job to one,
 * AverageSavings turns the sums into averages, and UsageFilter writes the user and printer
 * conditions.
 */
#include "chart_data.h"

namespace statsviewer {

TPelnorChartData EmptyChartData(TBinUnit unit, int interval, TDateTime windowStart, TDateTime windowEnd) {
  return TPelnorChartData(std::size_t(CTarvoChartTime::CountBins(unit, interval, windowEnd, windowStart)),
                          TPelnorChartRecord{});
}

void AddUsageRow(TPelnorChartData& data, TBinUnit unit, TDateTime windowStart, const UsageRow& row) {
  const int b = CTarvoChartTime::BinIndexOf(unit, row.PrintTime, windowStart);
  if (b < 0 || std::size_t(b) >= data.size()) return;
  TPelnorChartRecord& bin = data[std::size_t(b)];
  // Kind 1 is printed, 2 is PDF and any other id is image; for example 3 printed check pages at
  // SparSetting 20 add 3 to [0] and [1] and 60 to [4].
  switch (row.PrintOutFormatID) {
    case 1:
      bin[0] += row.NumOfPages;
      if (row.IsCheckDocument > 0) bin[1] += row.NumOfPages;
      bin[4] += row.SparSetting * row.NumOfPages;
      break;
    case 2: bin[2] += row.NumOfPages; break;
    default: bin[3] += row.NumOfPages; break;
  }
}

TPelnorChartData AverageSavings(const TPelnorChartData& source) {
  TPelnorChartData average(source.size(), TPelnorChartRecord{});
  for (std::size_t i = 0; i < source.size(); ++i)
    if (source[i][0] > 0) average[i][0] = source[i][4] / source[i][0];
  return average;
}

std::string UsageFilter(int userId, int printerId) {
  std::string f;
  // A user id of 0, which UserIdOf gives for empty text, still filters; only negative ids mean all
  // users.
  if (userId >= 0) f = " (UserID = " + std::to_string(userId) + ") ";
  if (printerId > 0) {
    if (!f.empty()) f += " and ";
    f += " (PrinterID = " + std::to_string(printerId) + ") ";
  }
  return f.empty() ? f : " and " + f;
}

}  // namespace statsviewer
