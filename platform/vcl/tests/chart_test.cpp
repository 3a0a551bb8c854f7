#include "vcl/chart.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QValueAxis>
#include <algorithm>
#include <cctype>
#include <cmath>

#include "testing/machine_root_fixture.h"
#include "vcl/form.h"
#include "vcl/testing/scene_texts.h"
#include "vcl/testing/screenshot.h"
#include "vcl/ui_script_driver.h"

namespace {

using vcl::testing::SceneText;
std::vector<SceneText> Texts(vcl::TChart& chart) { return vcl::testing::SceneTexts(*chart.findChild<QChartView*>()); }
std::vector<std::string> LeftLabels(vcl::TChart& chart) {
  return vcl::testing::LeftAxisLabels(*chart.findChild<QChartView*>());
}

TEST(Chart, SeriesBecomeBarsPerXWithTheFirstSeriesLabels) {
  vcl::TChart chart(nullptr, "chartTest");
  chart.resize(500, 300);
  chart.SetTitle("Pages <b>& more</b>");
  chart.SetLeftAxisTitle("Page Count");
  vcl::TChartSeries& printed = chart.AddSeries("Printed", true);
  vcl::TChartSeries& pdf = chart.AddSeries("PDF");
  printed.AddXY(1, 4, "Mon");
  printed.AddXY(0, 2, "Sun");
  printed.AddXY(2, 3, "Sun");  // equal labels stay two categories
  pdf.AddXY(1, 5);
  chart.SetFoot({"", "First Print Time: x", ""});
  chart.Refresh();
  EXPECT_EQ(chart.Labels(), (std::vector<std::string>{"Sun", "Mon", "Sun"}));

  auto* view = chart.findChild<QChartView*>();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->chart()->title(), "Pages &lt;b&gt;&amp; more&lt;/b&gt;");  // shown as plain text
  auto* bars = qobject_cast<QBarSeries*>(view->chart()->series().value(0));
  ASSERT_NE(bars, nullptr);
  ASSERT_EQ(bars->count(), 2);
  EXPECT_EQ(bars->barSets()[0]->at(0), 2);
  EXPECT_EQ(bars->barSets()[0]->at(1), 4);
  EXPECT_EQ(bars->barSets()[1]->at(0), 0);  // no point at this x
  EXPECT_EQ(bars->barSets()[1]->at(1), 5);
  EXPECT_EQ(bars->barSets()[1]->labelColor(), QColor(Qt::transparent));  // no marks
  auto axes = view->chart()->axes(Qt::Horizontal);
  ASSERT_EQ(axes.size(), 1);
  EXPECT_EQ(qobject_cast<QBarCategoryAxis*>(axes[0])->count(), 3);
  vcl::testing::Screenshot(chart, "vcl_chart_bars");

  printed.Clear();
  pdf.Clear();
  chart.Refresh();
  EXPECT_TRUE(chart.Labels().empty());
  EXPECT_FALSE(chart.AllowZoom());
  chart.SetAllowZoom(true);
  EXPECT_EQ(view->rubberBand(), QChartView::RectangleRubberBand);
}

TEST(Chart, CountScalesAreWholeSteps) {
  const struct {
    double top;
    int maxSteps;
    vcl::TCountScale scale;
  } cases[] = {{0, 5, {1, 1}},     {-2, 5, {1, 1}},    {1, 5, {1, 1}},   {3, 5, {3, 1}},
               {3.3, 5, {4, 1}},   {6, 5, {6, 2}},     {11, 5, {15, 5}}, {75, 2, {100, 50}},
               {75, 4, {80, 20}},  {1234, 5, {1500, 500}}, {5, 1, {5, 5}},   {5, 0, {5, 5}},
               // Counts beyond any integer type, as a file anyone writes may hold.
               {5.5e9, 10, {6e9, 1e9}}, {1.1e19, 5, {1.5e19, 5e18}}, {HUGE_VAL, 5, {1, 1}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.top);
    EXPECT_EQ(vcl::CountScale(c.top, c.maxSteps), c.scale);
  }
}

// Page counts are whole numbers: the left axis says so, tall or short, full
// or empty, and nothing it draws is cut short.
TEST(Chart, TheLeftAxisCountsInWholeStepsThatFitItsHeight) {
  vcl::TChart chart(nullptr, "chartCounts");
  chart.SetTitle("Average Ink Savings");
  chart.SetLeftAxisTitle("Average Ink Savings (%)");
  vcl::TChartSeries& printed = chart.AddSeries("Printed", true);
  chart.resize(500, 300);
  chart.show();
  EXPECT_EQ(LeftLabels(chart), (std::vector<std::string>{"0", "1"}));  // nothing printed yet
  printed.AddXY(0, 1, "Mon");
  printed.AddXY(1, 0, "Tue");
  chart.Refresh();
  EXPECT_EQ(LeftLabels(chart), (std::vector<std::string>{"0", "1", "2"}));  // room for the mark above the bar
  vcl::testing::Screenshot(chart, "vcl_chart_one_page");
  printed.Clear();
  printed.AddXY(0, 1234, "Mon");
  chart.Refresh();
  const std::vector<std::string> thousands = LeftLabels(chart);
  ASSERT_GE(thousands.size(), 3u);
  EXPECT_EQ(thousands.front(), "0");
  EXPECT_GE(std::stoi(thousands.back()), 1234);

  // Short, as the average chart under the history chart: fewer steps.
  chart.resize(500, 110);
  const std::vector<std::string> shortAxis = LeftLabels(chart);
  EXPECT_LT(shortAxis.size(), thousands.size());
  EXPECT_GE(shortAxis.size(), 2u);
  for (std::size_t i = 1; i < shortAxis.size(); ++i)
    EXPECT_EQ(std::stoi(shortAxis[i]) - std::stoi(shortAxis[i - 1]), std::stoi(shortAxis[1]));
  for (const SceneText& t : Texts(chart)) EXPECT_FALSE(vcl::testing::Elided(t.text)) << t.text;
  vcl::testing::Screenshot(chart, "vcl_chart_short");
}

// Years of printing: the axis grows from a page to hundreds and millions
// and back, and Qt never lays out more than the plot's few ticks, not even
// between setting the axis's range and its step (one tick per old step
// would be hundreds of items, and millions later).
TEST(Chart, AnAxisOfMillionsHoldsAsFewTicksAsItsPlotAndSoDoesTheScene) {
  vcl::TChart chart(nullptr, "chartMillions");
  chart.SetLeftAxisTitle("Page Count");
  vcl::TChartSeries& printed = chart.AddSeries("Printed", true);
  chart.resize(500, 300);
  chart.show();
  auto* view = chart.findChild<QChartView*>();
  auto* axis = qobject_cast<QValueAxis*>(view->chart()->axes(Qt::Vertical).value(0));
  ASSERT_NE(axis, nullptr);
  qsizetype most = 0;
  auto count = [&] { most = std::max(most, view->scene()->items().size()); };
  QObject::connect(axis, &QValueAxis::rangeChanged, count);
  QObject::connect(axis, &QValueAxis::tickIntervalChanged, count);
  for (double pages : {1.0, 300.0, 6000000.0, 3.0, 6000000.0, 2.0}) {
    SCOPED_TRACE(pages);
    printed.Clear();
    printed.AddXY(0, pages, "Mon");
    printed.AddXY(1, pages / 2, "Tue");
    chart.Refresh();
    QApplication::processEvents();
    count();
    ASSERT_LT(most, 150);
    const std::vector<std::string> labels = LeftLabels(chart);
    EXPECT_GE(labels.size(), 2u);
    EXPECT_LE(labels.size(), 11u);
    EXPECT_GE(std::stod(labels.back()), pages);
  }
  vcl::testing::Screenshot(chart, "vcl_chart_two_pages_after_millions");
}

// A mark shows its value as the dump does: whole, millions and billions too,
// and so does the axis.
TEST(Chart, MarksShowEveryCountWhole) {
  vcl::TChart chart(nullptr, "chartMarks");
  vcl::TChartSeries& printed = chart.AddSeries("Printed", true);
  printed.AddXY(0, 21000123, "Mon");
  printed.AddXY(1, 5000000000, "Tue");
  printed.AddXY(2, 7, "Wed");
  chart.resize(600, 300);
  chart.show();
  chart.Refresh();
  std::vector<std::string> texts;
  for (const SceneText& t : Texts(chart)) texts.push_back(t.text);
  for (const char* mark : {"21000123", "5000000000", "7"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), mark), texts.end()) << mark;
  EXPECT_EQ(std::find_if(texts.begin(), texts.end(), [](const std::string& t) { return t.find("e+") != t.npos; }),
            texts.end());
  // The axis counts past the highest bar in whole numbers, billions too.
  const std::vector<std::string> axis = LeftLabels(chart);
  ASSERT_GE(axis.size(), 2u);
  EXPECT_GE(std::stod(axis.back()), 5000000000.0);
  vcl::testing::Screenshot(chart, "vcl_chart_marks_of_billions");
}

// A UI script reads a chart's values whole, millions of pages included.
TEST(Chart, AScriptsDumpGivesEveryValueWhole) {
  testing_support::TempMachineRoot root;
  vcl::TForm form("TChartForm", "Chart");
  vcl::TChart* chart = new vcl::TChart(&form, "chartDump");
  chart->AddSeries("Printed", true).AddXY(0, 4200190, "2025");
  chart->Series(0).AddXY(1, 182595.5, "2026");
  chart->Refresh();
  form.show();
  const std::string dump = root / "dump.txt";
  bool failed = false;
  vcl::TUiScriptDriver driver(vcl::ParseUiScript("dump chartDump " + dump + "\n"), root.Path(),
                              [&](int, const std::string&) { failed = true; });
  driver.Start();
  while (!driver.Finished()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  ASSERT_FALSE(failed);
  const std::string text = testing_support::ReadFile(dump);
  EXPECT_NE(text.find("chartDump.series.Printed=4200190 182595.5\n"), std::string::npos) << text;
  EXPECT_NE(text.find("chartDump.labels=2025|2026\n"), std::string::npos) << text;
}

TEST(Chart, AnInactiveSeriesKeepsItsPointsButIsNeitherDrawnNorListed) {
  vcl::TChart chart(nullptr, "chartInactive");
  chart.resize(500, 200);
  vcl::TChartSeries& savings = chart.AddSeries("InkSavings");
  vcl::TChartSeries& spare = chart.AddSeries("Series2");
  spare.SetActive(false);
  savings.AddXY(0, 40, "Mon");
  spare.AddXY(0, 0, "Mon");
  chart.Refresh();
  auto* view = chart.findChild<QChartView*>();
  auto* bars = qobject_cast<QBarSeries*>(view->chart()->series().value(0));
  ASSERT_EQ(bars->count(), 1);
  EXPECT_EQ(bars->barSets()[0]->label(), "InkSavings");
  EXPECT_FALSE(view->chart()->legend()->isVisible());  // one series needs no legend
  EXPECT_EQ(spare.Count(), 1);
}

}  // namespace
