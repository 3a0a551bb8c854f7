// A bar chart control as the forms use one: a title, a foot of text lines, a
// left axis title, and series of points (x, y, label) drawn as bars side by
// side per x, with the labels of the first series on the bottom axis and,
// for series that show marks, each bar's value above it. Colours are the
// chart's automatic ones. Texts are plain text, never rich text.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "vcl/controls.h"

class QBarCategoryAxis;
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

 private:
  std::vector<double> Positions() const;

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
};

}  // namespace vcl
