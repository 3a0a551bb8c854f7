// The base of the viewer's charts: a window, a bin unit and interval, a
// title and the chart control it fills.
#pragma once
#include <string>

#include "chart_data.h"
#include "chart_time.h"

namespace vcl {
class TChart;
}

namespace statsviewer {

class CTarvoChart {
 public:
  explicit CTarvoChart(vcl::TChart* chart = nullptr) : Chart(chart) {}
  virtual ~CTarvoChart() = default;
  CTarvoChart(const CTarvoChart&) = delete;
  CTarvoChart& operator=(const CTarvoChart&) = delete;

  // True; the base loads nothing.
  virtual bool LoadData() { return true; }
  virtual void FillSeries() {}

  void SetAllowZoom(bool value);
  void SetAxisFormat(const std::string& format);
  // Clears every series of the chart.
  void Prepare();

  TDateTime WindowStart = 0;
  TDateTime WindowEnd = 0;
  std::string SortText = "ASC";
  vcl::TChart* Chart;  // not owned
  std::string Title;
  TBinUnit BinUnit = TBinUnit::Minute;
  int BinInterval = 5;
  std::string AxisFormat;
  bool AllowZoom = false;

 protected:
  // Draws data[i][s] into series s at x = i, rounded half to even, with the
  // bin labels of the unit on the first series.
  void DrawData(const TPelnorChartData& data);
};

}  // namespace statsviewer
