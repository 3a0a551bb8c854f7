// A bar chart control as the forms use one: a title, a foot of text lines, a
// left axis title, and series of points (x, y, label) drawn as bars side by
// side per x, with the labels of the first series on the bottom axis and,
// for series that show marks, each bar's value above it. The values are
// counts: the left axis runs from 0 in whole steps, as many as its height
// holds. Colours are the chart's automatic ones. Texts are plain text, never
// rich text.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "vcl/controls.h"

class QBarCategoryAxis;
class QFontMetrics;
class QBarSeries;
class QChartView;
class QLabel;
class QValueAxis;

namespace vcl {

class TChartSeries {
 public:
  TChartSeries(std::string title, bool marksVisible) : title_(std::move(title)), marks_(marksVisible) {}
  const std::string& Title() const { return title_; }
  bool MarksVisible() const { return marks_; }
  // An inactive series keeps its points but is neither drawn nor listed in
  // the legend.
  bool Active() const { return active_; }
  void SetActive(bool active) { active_ = active; }
  void AddXY(double x, double y, const std::string& label = {});
  void Clear();
  int Count() const { return int(points_.size()); }
  double XValue(int i) const { return points_[std::size_t(i)].x; }
  double YValue(int i) const { return points_[std::size_t(i)].y; }
  const std::string& XLabel(int i) const { return points_[std::size_t(i)].label; }

 private:
  struct Point {
    double x, y;
    std::string label;
  };
  std::string title_;
  bool marks_;
  bool active_ = true;
  std::vector<Point> points_;
};

class TChart : public TControlOf<QWidget> {
 public:
  TChart(QWidget* parent, const std::string& name);
  ~TChart() override;

  std::string Title() const { return title_; }
  void SetTitle(const std::string& title);
  const std::vector<std::string>& Foot() const { return foot_; }
  void SetFoot(const std::vector<std::string>& lines);
  void SetLeftAxisTitle(const std::string& title);
  // Kept for the bottom axis of date-time charts; the bars' labels are texts.
  const std::string& BottomAxisDateTimeFormat() const { return bottomFormat_; }
  void SetBottomAxisDateTimeFormat(const std::string& format) { bottomFormat_ = format; }
  bool AllowZoom() const { return allowZoom_; }
  void SetAllowZoom(bool allow);

  TChartSeries& AddSeries(const std::string& title, bool marksVisible = false);
  int SeriesCount() const { return int(series_.size()); }
  TChartSeries& Series(int i) { return *series_[std::size_t(i)]; }
  // The bottom axis labels as drawn, one per x in ascending order.
  std::vector<std::string> Labels() const;
  // Draws the series as they now stand.
  void Refresh();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::vector<double> Positions() const;
  // The left axis from 0 to top_ in whole steps, as many as the plot's
  // height holds.
  void ScaleLeftAxis();

  std::string title_, bottomFormat_;
  std::vector<std::string> foot_;
  bool allowZoom_ = true;
  std::vector<std::unique_ptr<TChartSeries>> series_;
  QChartView* view_;
  QBarSeries* bars_;
  QBarCategoryAxis* bottom_;
  QValueAxis* left_;
  QLabel* footLabel_;
  std::string leftTitle_;
  double top_ = 0;
};

// The whole-number scale of a count axis: the smallest step of 1, 2 or 5
// times a power of ten for which at most maxSteps steps reach top; the axis
// ends at the first multiple of the step at or above top (0 to 1 for nothing).
struct TCountScale {
  double max;
  double step;
  bool operator==(const TCountScale&) const = default;
};
TCountScale CountScale(double top, int maxSteps);

// A plain-text title as the chart's rich text, broken between words into
// lines no longer than length where the words allow.
QString TitleLines(const std::string& text, const QFontMetrics& metrics, double length);

}  // namespace vcl
