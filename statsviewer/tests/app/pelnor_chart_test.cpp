/*
 * Tests the two chart classes directly against a seeded database, without the main window.
 * CPelnorChart reads UsageHistory rows for a window and sums them into one TPelnorChartRecord per
 * bin. CPelnorChart2 takes those records through SetSourceData and draws the average savings. The
 * fixture gives both charts the same seven-day window, and Load runs Prepare, then load or take
 * the data, then FillSeries; the history chart must load before the average chart can take its
 * Data.
 */
#include "pelnor_chart.h"

#include <gtest/gtest.h>

#include "usage_fixture.h"
#include "usage_queries.h"
#include "vcl/chart.h"
#include "vcl/testing/screenshot.h"

using namespace statsviewer;
using statsviewer_test::At;
using statsviewer_test::Values;
using statsviewer_test::Job;

namespace {

class PelnorChartTest : public testing_support::MachineRootTest {
 protected:
  PelnorChartTest() {
    history.Title = "Usage Statistics";
    history.DatabaseFile = db.File();
    history.DatabasePassword = dbsetup::kDefaultDatabasePassword;
    // The second argument is true only for "Printed" and "Printed Check", the names whose third
    // letter is 'i'.
    for (const char* s : {"Printed", "Printed Check", "PDF", "Image"}) historyChart.AddSeries(s, s[2] == 'i');
    for (const char* s : {"InkSavings", "b", "c", "d"}) averageChart.AddSeries(s);
    // A week of days, Sunday 15 to Saturday 21 March 2026.
    for (CTarvoChart* c : {static_cast<CTarvoChart*>(&history), static_cast<CTarvoChart*>(&average)}) {
      c->WindowStart = At(2026, 3, 15);
      // The end is midnight of 22 March, and that day gets no bin, so there are seven daily bins
      // from 15 to 21 March.
      c->WindowEnd = At(2026, 3, 22);
      c->BinUnit = TBinUnit::Day;
      c->BinInterval = 1;
      c->SetAxisFormat("ddd, mm/dd");
    }
    db.AddUser(1, "jane");
    db.AddPrinter(2, "Laser");
  }
  void Load() {
    history.Prepare();
    ASSERT_TRUE(history.LoadData());
    history.FillSeries();
    average.Prepare();
    average.SetSourceData(history.Data);
    average.FillSeries();
  }
  statsviewer_test::UsageDatabase db{root / "Sparlo.sdf"};
  vcl::TChart historyChart{nullptr, "chartPageCounterGroupByPrintOutFormat"};
  // Runs after the constructor and sizes the history chart for its screenshot.
  void SetUp() override { historyChart.resize(700, 350); }
  vcl::TChart averageChart{nullptr, "chartAverageInkSavings"};
  // Declared after the charts they point to, so those charts are built first.
  CPelnorChart history{&historyChart};
  CPelnorChart2 average{&averageChart};
};

TEST_F(PelnorChartTest, JobsOfTheWindowAreSummedPerDayAndKind) {
  db.AddJob({1, 2, 1, 3, 40, 1, At(2026, 3, 16, 9, 30)});  // a printed check
  db.AddJob({1, 1, 2, 5, 25, 0, At(2026, 3, 17, 10)});     // PDF only
  db.AddJob({1, 1, 3, 2, 25, 0, At(2026, 3, 17, 11)});     // images
  db.AddJob({1, 2, 1, 4, 50, 0, At(2026, 3, 21, 23, 59, 59)});
  db.AddJob({1, 2, 1, 7, 50, 0, At(2026, 3, 22, 0, 0, 30)});  // the minute after the end: read, not counted
  db.AddJob({1, 2, 1, 9, 50, 0, At(2026, 3, 14, 23, 59, 59)});  // before the window
  Load();
  ASSERT_EQ(history.Data.size(), 7u);
  // A record holds printed, check, PDF and image pages, then savings·pages: 3 pages at 40 give
  // 120.
  EXPECT_EQ(history.Data[1], (TPelnorChartRecord{3, 3, 0, 0, 120}));
  EXPECT_EQ(history.Data[2], (TPelnorChartRecord{0, 0, 5, 2, 0}));
  // The 23:59:59 job still falls in the last bin: 4 pages · 50 = 200.
  EXPECT_EQ(history.Data[6], (TPelnorChartRecord{4, 0, 0, 0, 200}));

  EXPECT_EQ(historyChart.Title(), "Usage Statistics");
  EXPECT_EQ(Values(historyChart.Series(0)), (std::vector<double>{0, 3, 0, 0, 0, 0, 4}));
  EXPECT_EQ(Values(historyChart.Series(1)), (std::vector<double>{0, 3, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Values(historyChart.Series(2)), (std::vector<double>{0, 0, 5, 0, 0, 0, 0}));
  EXPECT_EQ(Values(historyChart.Series(3)), (std::vector<double>{0, 0, 2, 0, 0, 0, 0}));
  EXPECT_EQ(historyChart.Labels(), (std::vector<std::string>{"Sun, 03/15", "Mon, 03/16", "Tue, 03/17", "Wed, 03/18",
                                                              "Thu, 03/19", "Fri, 03/20", "Sat, 03/21"}));
  // The PDF day has no printed pages: 0, not a division by zero.
  EXPECT_EQ(Values(averageChart.Series(0)), (std::vector<double>{0, 40, 0, 0, 0, 0, 50}));
  // Series 3 of the average chart is filled with zeros.
  EXPECT_EQ(Values(averageChart.Series(3)), (std::vector<double>(7, 0)));
  vcl::testing::Screenshot(historyChart, "statsviewer_history_chart_week_of_days");

  // Loading again (as every change of the window does) starts from empty series.
  Load();
  // Seven points, not fourteen, after loading a second time.
  EXPECT_EQ(historyChart.Series(0).Count(), 7);
}

TEST_F(PelnorChartTest, TheExtraFilterKeepsOneUserAndPrinter) {
  db.AddUser(2, "DOMAIN\\bob");
  db.AddJob({1, 2, 1, 3, 40, 0, At(2026, 3, 16, 9)});
  db.AddJob({2, 2, 1, 5, 20, 0, At(2026, 3, 16, 10)});
  db.AddJob({1, 1, 2, 7, 20, 0, At(2026, 3, 16, 11)});
  // User 2 on printer 2 keeps only bob's 5 pages at 20, so the savings field is 100.
  history.ExtraFilter = UsageFilter(2, 2);
  Load();
  EXPECT_EQ(history.Data[1], (TPelnorChartRecord{5, 0, 0, 0, 100}));
  // With -1 for the printer, both of user 1's jobs count: 3 printed pages (3·40 = 120) and 7 PDF
  // pages.
  history.ExtraFilter = UsageFilter(1, -1);
  Load();
  EXPECT_EQ(history.Data[1], (TPelnorChartRecord{3, 0, 7, 0, 120}));
}

TEST_F(PelnorChartTest, AnUnreadableDatabaseLoadsNothingAndDrawsNothing) {
  db.AddJob({1, 2, 1, 3, 40, 0, At(2026, 3, 16, 9)});
  history.DatabasePassword = "wrong";
  EXPECT_FALSE(history.LoadData());
  // A failed load leaves Data empty.
  EXPECT_TRUE(history.Data.empty());
  history.DatabasePassword = dbsetup::kDefaultDatabasePassword;
  history.DatabaseFile = root / "missing.sdf";
  EXPECT_FALSE(history.LoadData());
  history.FillSeries();
  // FillSeries after a failed load adds no points.
  EXPECT_EQ(historyChart.Series(0).Count(), 0);
}

TEST(ChartBase, LabelsFollowTheUnitAndValuesRoundHalfToEven) {
  vcl::TChart chart(nullptr, "chart");
  chart.AddSeries("a");
  CPelnorChart2 c(&chart);
  c.WindowStart = At(2026, 2, 8);
  c.WindowEnd = At(2026, 3, 22);
  c.BinUnit = TBinUnit::Week;
  c.BinInterval = 1;
  c.SetAxisFormat("mm/dd");
  // Six weekly bins, from the week of 8 February to the week of 15 March.
  TPelnorChartData source(6, TPelnorChartRecord{});
  source[0] = {2, 0, 0, 0, 5};  // 2.5 rounds to 2
  source[1] = {2, 0, 0, 0, 7};  // 3.5 rounds to 4
  c.SetSourceData(source);
  c.FillSeries();
  EXPECT_EQ(Values(chart.Series(0)), (std::vector<double>{2, 4, 0, 0, 0, 0}));
  EXPECT_EQ(chart.Labels().front(), "02/08 - 02/14");
  EXPECT_EQ(chart.Labels().back(), "03/15 - 03/21");

  // Cleared, so the yearly points replace the weekly ones instead of following them.
  chart.Series(0).Clear();
  c.WindowStart = At(2023, 1, 1);
  // The end is exclusive, so the labels are 2023, 2024 and 2025.
  c.WindowEnd = At(2026, 1, 1);
  c.BinUnit = TBinUnit::Year;
  c.SetAxisFormat("yyyy");
  c.SetSourceData(TPelnorChartData(3, TPelnorChartRecord{}));
  c.FillSeries();
  EXPECT_EQ(chart.Labels(), (std::vector<std::string>{"2023", "2024", "2025"}));
}

}  // namespace
