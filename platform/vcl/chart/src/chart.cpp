#include "vcl/chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QLabel>
#include <QValueAxis>
#include <QVBoxLayout>

#include "vcl/text.h"
#include "vcl/ui_script_driver.h"

namespace vcl {

namespace {

// Qt Charts reads its texts as rich text; ours are plain.
QString Plain(const std::string& text) { return ToQt(text).toHtmlEscaped(); }

// The UI script's dump of a chart: "series.<title>=v0 v1 ..." and "labels=a|b".
const bool kChartDumpAdded = [] {
  AddUiDumpFields([](QWidget& widget, std::vector<std::pair<std::string, std::string>>& fields) {
    auto* chart = dynamic_cast<TChart*>(&widget);
    if (chart == nullptr) return false;
    for (int s = 0; s < chart->SeriesCount(); ++s) {
      std::string values;
      for (int i = 0; i < chart->Series(s).Count(); ++i) {
        char number[32];
        std::snprintf(number, sizeof number, "%s%.15g", i ? " " : "", chart->Series(s).YValue(i));
        values += number;
      }
      fields.emplace_back("series." + chart->Series(s).Title(), values);
    }
    std::string labels;
    for (const std::string& label : chart->Labels()) labels += (labels.empty() ? "" : "|") + label;
    fields.emplace_back("labels", labels);
    return true;
  });
  return true;
}();

}  // namespace

TCountScale CountScale(double top, int maxSteps) {
  if (!(top > 0) || !std::isfinite(top)) return {1, 1};
  maxSteps = std::max(1, maxSteps);
  // Steps in doubles: a count read from a file may lie beyond any integer type.
  for (double power = 1;; power *= 10)
    for (double factor : {1.0, 2.0, 5.0}) {
      const double step = factor * power;
      const double steps = std::ceil(top / step);
      if (steps <= maxSteps) return {std::max(steps, 1.0) * step, step};
    }
}

void TChartSeries::AddXY(double x, double y, const std::string& label) { points_.push_back({x, y, label}); }

void TChartSeries::Clear() { points_.clear(); }

TChart::TChart(QWidget* parent, const std::string& name) : TControlOf<QWidget>(parent) {
  setObjectName(QString::fromStdString(name));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  view_ = new QChartView(new QChart, this);
  view_->setRenderHint(QPainter::Antialiasing);
  QChart* chart = view_->chart();
  chart->legend()->setAlignment(Qt::AlignRight);
  // Compact like a desktop chart: a short chart (the average savings one) keeps room for its plot.
  chart->layout()->setContentsMargins(0, 0, 0, 0);
  chart->setMargins(QMargins(6, 4, 6, 4));
  chart->setBackgroundRoundness(0);
  bars_ = new QBarSeries;
  bars_->setLabelsVisible(true);
  // A mark shows its count whole: Qt's six digits would round millions and
  // write them in e-notation. Fifteen digits are every whole count a double
  // holds exactly.
  bars_->setLabelsPrecision(15);
  bars_->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
  chart->addSeries(bars_);
  bottom_ = new QBarCategoryAxis;
  bottom_->setTruncateLabels(false);  // "Total Printed Check Pages" must be read whole
  chart->addAxis(bottom_, Qt::AlignBottom);
  bars_->attachAxis(bottom_);
  left_ = new QValueAxis;
  // Whole numbers of any size: Qt hands "%d" a 64-bit value it reads as 32 bits.
  left_->setLabelFormat("%.0f");
  left_->setTickType(QValueAxis::TicksDynamic);
  left_->setTickAnchor(0);
  left_->setMinorTickCount(0);
  chart->addAxis(left_, Qt::AlignLeft);
  bars_->attachAxis(left_);
  // The plot's height decides how many steps the axis shows.
  connect(chart, &QChart::plotAreaChanged, this, [this] { ScaleLeftAxis(); });
  footLabel_ = new QLabel(this);
  footLabel_->setTextFormat(Qt::PlainText);
  footLabel_->setAlignment(Qt::AlignCenter);
  footLabel_->setAutoFillBackground(true);
  footLabel_->setPalette(QPalette(Qt::white));
  footLabel_->hide();
  layout->addWidget(view_, 1);
  layout->addWidget(footLabel_);
  SetAllowZoom(false);
  Refresh();
}

TChart::~TChart() = default;

void TChart::SetTitle(const std::string& title) {
  title_ = title;
  Refresh();
}

void TChart::SetFoot(const std::vector<std::string>& lines) {
  foot_ = lines;
  QStringList texts;
  for (const std::string& line : lines) texts << ToQt(line);
  footLabel_->setText(texts.join('\n'));
  footLabel_->setVisible(!lines.empty());
}

void TChart::SetLeftAxisTitle(const std::string& title) {
  leftTitle_ = title;
  Refresh();
}

void TChart::SetAllowZoom(bool allow) {
  allowZoom_ = allow;
  view_->setRubberBand(allow ? QChartView::RectangleRubberBand : QChartView::NoRubberBand);
}

TChartSeries& TChart::AddSeries(const std::string& title, bool marksVisible) {
  series_.push_back(std::make_unique<TChartSeries>(title, marksVisible));
  return *series_.back();
}

std::vector<double> TChart::Positions() const {
  std::vector<double> xs;
  for (const auto& s : series_)
    for (int i = 0; i < s->Count(); ++i) xs.push_back(s->XValue(i));
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  return xs;
}

std::vector<std::string> TChart::Labels() const {
  std::vector<std::string> labels;
  for (double x : Positions()) {
    std::string label;
    if (!series_.empty())
      for (int i = 0; i < series_[0]->Count(); ++i)
        if (series_[0]->XValue(i) == x) label = series_[0]->XLabel(i);
    labels.push_back(label);
  }
  return labels;
}

void TChart::Refresh() {
  // One bar series and two axes live as long as the chart; the sets and the
  // categories are made anew from the series, a handful of bars each time.
  QChart* chart = view_->chart();
  chart->setTitle(Plain(title_));
  const std::vector<double> xs = Positions();
  bars_->clear();
  double top = 0;
  int shown = 0;
  bool marked = false;
  for (const auto& s : series_) {
    if (!s->Active()) continue;
    ++shown;
    marked = marked || s->MarksVisible();
    auto* set = new QBarSet(Plain(s->Title()));
    for (double x : xs) {
      double y = 0;
      for (int i = 0; i < s->Count(); ++i)
        if (s->XValue(i) == x) y += s->YValue(i);
      *set << y;
      top = std::max(top, y);
    }
    set->setLabelColor(s->MarksVisible() ? Qt::black : Qt::transparent);
    bars_->append(set);
  }

  QStringList categories;
  for (const std::string& label : Labels()) categories << Plain(label);
  // A category axis needs distinct names; equal labels get invisible padding.
  for (int i = 0; i < categories.size(); ++i)
    while (categories.indexOf(categories[i]) != i) categories[i] += QChar(0x200B);
  bottom_->clear();
  bottom_->append(categories);

  // The highest bar keeps room for its mark above it.
  top_ = marked ? top * 1.1 : top;
  ScaleLeftAxis();
  // A legend names series apart; one series needs none.
  chart->legend()->setVisible(shown > 1);
}

void TChart::resizeEvent(QResizeEvent* event) {
  TControlOf<QWidget>::resizeEvent(event);
  ScaleLeftAxis();
}

void TChart::ScaleLeftAxis() {
  const QFontMetrics metrics(left_->labelsFont());
  // Before the first layout the plot is taken as the view less the title and
  // the bottom labels.
  double plot = view_->chart()->plotArea().height();
  if (plot <= 0) plot = view_->height() - 4 * metrics.height();
  // A label stands clear of the next with twice its height per step.
  const int maxSteps = std::clamp(int(plot / (2 * metrics.height())), 1, 10);
  const TCountScale scale = CountScale(top_, maxSteps);
  // Qt lays the ticks out again after each of the two changes: a wider step
  // comes before a longer range and a shorter range before a narrower step,
  // so that neither lays out more ticks than the old or the new scale has.
  auto setRange = [&] {
    if (left_->min() != 0 || left_->max() != scale.max) left_->setRange(0, scale.max);
  };
  auto setStep = [&] {
    if (left_->tickInterval() != scale.step) left_->setTickInterval(scale.step);
  };
  if (scale.step > left_->tickInterval()) {
    setStep();
    setRange();
  } else {
    setRange();
    setStep();
  }
  // The title runs up the axis; one longer than the plot is high is read
  // whole on more lines.
  const QString title = TitleLines(leftTitle_, QFontMetrics(left_->titleFont()), plot);
  if (left_->titleText() != title) left_->setTitleText(title);
}

QString TitleLines(const std::string& text, const QFontMetrics& metrics, double length) {
  QStringList lines;
  for (const QString& word : ToQt(text).split(' ', Qt::SkipEmptyParts)) {
    if (!lines.isEmpty() && metrics.horizontalAdvance(lines.back() + ' ' + word) <= length)
      lines.back() += ' ' + word;
    else
      lines << word;
  }
  for (QString& line : lines) line = line.toHtmlEscaped();
  return lines.join("<br>");
}

}  // namespace vcl
