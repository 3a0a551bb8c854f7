// The two charts of the "Usage History" page: the pages per bin and
// print-out kind, read from the usage-statistics database, and the average
// ink savings per bin made from them.
#pragma once
#include <string>

#include "tarvo_chart.h"

namespace statsviewer {

class CPelnorChart : public CTarvoChart {
 public:
  using CTarvoChart::CTarvoChart;

  // Reads the jobs of the window; false after any error (swallowed), the
  // data then hold what was built so far. Rows whose time does not read as a
  // date are left out.
  bool LoadData() override;
  // "Printed", "Printed Check", "PDF", "Image".
  void FillSeries() override { DrawData(Data); }

  TPelnorChartData Data;
  // SQL conditions that begin with " and " (UsageFilter's text).
  std::string ExtraFilter;
  std::string DatabaseFile;
  std::string DatabasePassword;
};

class CPelnorChart2 : public CTarvoChart {
 public:
  using CTarvoChart::CTarvoChart;

  void SetSourceData(const TPelnorChartData& source) { Data = AverageSavings(source); }
  // "InkSavings" and three series of zeros.
  void FillSeries() override { DrawData(Data); }

  TPelnorChartData Data;
};

}  // namespace statsviewer
