#include "vcl/chart.h"

#include <gtest/gtest.h>

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>

#include "vcl/testing/screenshot.h"

namespace {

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

}  // namespace
