/*
 * Passes settings to the attached chart control and draws binned data into its series; while Chart
 * is null nothing reaches a control, though the setters still store their value.
 */
#include "tarvo_chart.h"

#include <cmath>

#include "vcl/chart.h"

namespace statsviewer {

void CTarvoChart::SetAllowZoom(bool value) {
  AllowZoom = value;
  if (Chart) Chart->SetAllowZoom(value);
}

void CTarvoChart::SetAxisFormat(const std::string& format) {
  AxisFormat = format;
  // An empty format is stored but not applied, so the control keeps the axis format it has.
  if (Chart && !format.empty()) Chart->SetBottomAxisDateTimeFormat(format);
}

void CTarvoChart::Prepare() {
  if (!Chart) return;
  for (int s = 0; s < Chart->SeriesCount(); ++s) Chart->Series(s).Clear();
  Chart->Refresh();
}

void CTarvoChart::DrawData(const TPelnorChartData& data) {
  if (!Chart) return;
  Chart->SetTitle(Title);
  // Only as many series are drawn as both the control has and a record has fields, at most five.
  const int seriesCount = std::min<int>(Chart->SeriesCount(), std::tuple_size_v<TPelnorChartRecord>);
  for (int s = 0; s < seriesCount; ++s) {
    vcl::TChartSeries& series = Chart->Series(s);
    for (std::size_t i = 0; i < data.size(); ++i) {
      const double y = std::nearbyint(data[i][std::size_t(s)]);  // the default rounding: half to even
      std::string label;
      if (s == 0) {
        const int n = int(i);
        const TDateTime a = CTarvoChartTime::StepForward(BinUnit, n * BinInterval, WindowStart);
        const TDateTime z = CTarvoChartTime::StepForward(BinUnit, (n + 1) * BinInterval, WindowStart);
        // A week bin reads from its first to its last day, one day before the next bin starts; an
        // hour bin reads by its end, so with a 2-hour interval bin 0 shows WindowStart plus 2
        // hours; the others read by their start.
        if (BinUnit == TBinUnit::Week) label = CTarvoChartTime::FormatRangeLabel(AxisFormat, a, z - 1);
        else if (BinUnit == TBinUnit::Hour) label = CTarvoChartTime::FormatBinLabel(AxisFormat, z);
        else label = CTarvoChartTime::FormatBinLabel(AxisFormat, a);
      }
      series.AddXY(double(i), y, label);
    }
  }
  Chart->Refresh();
}

}  // namespace statsviewer
