// Two years of an office's printing, written in bulk as the statistics
// library writes its rows (6 000 jobs, about 120 000 pages, 20 users, 5
// printers): the window's summary and each view show the database's own
// sums, grouped here by SQLite's calendar, and no chart's axis holds more
// ticks than its plot, nor its scene more items than a few bars need.
#include <gtest/gtest.h>

#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QTimeEdit>
#include <array>
#include <cmath>
#include <map>

#include "main_form.h"
#include "testing/usage_history.h"
#include "usage_fixture.h"
#include "vcl/chart.h"
#include "vcl/testing/scene_texts.h"
#include "vcl/testing/screenshot.h"

using namespace statsviewer;
using statsviewer_test::At;
using statsviewer_test::Values;

namespace {

// Per bin: printed, printed check, PDF and image pages, and the average
// savings of the printed pages, as the five series show them.
using Bins = std::vector<std::array<double, 5>>;

class YearsOfPrinting : public testing_support::MachineRootTest {
 protected:
  YearsOfPrinting() {
    statsviewer_test::SetAdministrators("tester");
    program.DatabaseFile = root / "Sparlo.sdf";
    program.DatabasePassword = dbsetup::kDefaultDatabasePassword;
    program.PositionFile = root / "PelnorStat.ini";
    statsviewer_test::UsageDatabase made(program.DatabaseFile);
    testing_support::FillUsageHistory(program.DatabaseFile, program.DatabasePassword,
                                      {.Jobs = 6000, .First = At(2024, 3, 20), .Days = 730});
  }

  // The database's sums per key of `key` (an expression of PrintTime), for
  // the keys asked for in their order; a key without jobs has zeros.
  Bins SumsBy(const std::string& key, const std::vector<std::string>& keys, const std::string& where = "") {
    statslib::CTarvoDBClient client(nullptr);
    client.Connect(dbsetup::CTarvoDBUtils::BuildConnectionString(program.DatabaseFile, "", program.DatabasePassword));
    client.OpenQuery("select " + key +
                     " as K, sum(case when PrintOutFormatID = 1 then NumOfPages else 0 end), "
                     "sum(case when PrintOutFormatID = 1 and IsCheckDocument > 0 then NumOfPages else 0 end), "
                     "sum(case when PrintOutFormatID = 2 then NumOfPages else 0 end), "
                     "sum(case when PrintOutFormatID > 2 then NumOfPages else 0 end), "
                     "sum(case when PrintOutFormatID = 1 then SparSetting * NumOfPages else 0 end) "
                     "from UsageHistory where 1 = 1 " + where + " group by K");
    std::map<std::string, std::array<double, 5>> found;
    for (ado::TADOQuery& q = client.Query(); !q.Eof(); q.Next()) {
      std::array<double, 5>& sums = found[q.Fields(0).AsString()];
      for (int i = 0; i < 5; ++i) sums[std::size_t(i)] = q.Fields(i + 1).AsFloat();
      sums[4] = sums[0] > 0 ? std::nearbyint(sums[4] / sums[0]) : 0;
    }
    Bins bins;
    for (const std::string& k : keys) bins.push_back(found[k]);
    return bins;
  }

  // What the two history charts show.
  Bins Shown() {
    Bins bins(std::size_t(form->chartPageCounterGroupByPrintOutFormat->Series(0).Count()));
    for (int s = 0; s < 4; ++s) {
      const std::vector<double> values = Values(form->chartPageCounterGroupByPrintOutFormat->Series(s));
      for (std::size_t i = 0; i < bins.size(); ++i) bins[i][std::size_t(s)] = values.at(i);
    }
    const std::vector<double> savings = Values(form->chartAverageInkSavings->Series(0));
    for (std::size_t i = 0; i < bins.size(); ++i) bins[i][4] = savings.at(i);
    return bins;
  }

  // Each chart's left axis: from 0 past its highest bar in at most the ten
  // steps a tall plot holds, and a scene of a few hundred items at most.
  void ExpectFewTicks(vcl::TChart& chart) {
    SCOPED_TRACE(chart.objectName().toStdString());
    auto* view = chart.findChild<QChartView*>();
    const std::vector<std::string> labels = vcl::testing::LeftAxisLabels(*view);
    ASSERT_GE(labels.size(), 2u);
    EXPECT_LE(labels.size(), 11u);
    EXPECT_EQ(labels.front(), "0");
    double top = 0;
    for (int s = 0; s < chart.SeriesCount(); ++s)
      for (double v : Values(chart.Series(s))) top = std::max(top, v);
    EXPECT_GE(std::stod(labels.back()), top);
    EXPECT_LT(view->scene()->items().size(), 400);
  }

  TStatProgram program;
  std::unique_ptr<TPelnorStatMainForm> form;
};

TEST_F(YearsOfPrinting, TheSummaryAndEveryViewShowTheDatabasesSumsOnAFewTicks) {
  form = std::make_unique<TPelnorStatMainForm>(program);
  form->resize(900, 620);
  form->DateTimePicker2->setTime(QTime(10, 0));
  form->DateTimePicker1->setDate(QDate(2026, 3, 18));
  form->show();

  const Bins kinds = SumsBy("PrintOutFormatID", {"1", "2", "3"});
  const double printed = kinds[0][0], checks = kinds[0][1], pdf = kinds[1][2], images = kinds[2][3];
  ASSERT_GE(printed + pdf + images, 100000);
  EXPECT_EQ(Values(form->chartUsageSummary->Series(0)), (std::vector<double>{printed, checks, pdf, images}));
  // The savings of every printed page, and the first and last jobs' times.
  statslib::CTarvoDBClient client(nullptr);
  client.Connect(dbsetup::CTarvoDBUtils::BuildConnectionString(program.DatabaseFile, "", program.DatabasePassword));
  client.OpenQuery("select sum(SparSetting * NumOfPages) * 1.0 / sum(NumOfPages) from UsageHistory "
                   "where PrintOutFormatID = 1");
  char savings[80];
  std::snprintf(savings, sizeof savings, "Total Average Ink Savings: %.2f %%", client.Query().Fields(0).AsFloat());
  EXPECT_EQ(form->LabelAverageInkSavings->text().toStdString(), savings);
  client.OpenQuery("select min(PrintTime), max(PrintTime) from UsageHistory");
  delphi::TDateTime first = 0, last = 0;
  ASSERT_TRUE(fw7::TryDbTextToDateTime(client.Query().Fields(0).AsString(), first));
  ASSERT_TRUE(fw7::TryDbTextToDateTime(client.Query().Fields(1).AsString(), last));
  EXPECT_EQ(form->chartUsageSummary->Foot().at(1),
            "First Print Time: " + delphi::DateTimeToStr(first) + ", Last Print Time: " + delphi::DateTimeToStr(last));
  ExpectFewTicks(*form->chartUsageSummary);
  vcl::testing::Screenshot(*form, "statsviewer_years_summary");

  form->BitBtnMoreDetails->click();
  const struct {
    const char* view;
    const char* key;
    std::vector<std::string> keys;
  } views[] = {
      {"Daily", "date(PrintTime)",
       {"2026-03-12", "2026-03-13", "2026-03-14", "2026-03-15", "2026-03-16", "2026-03-17", "2026-03-18"}},
      // Sunday to Saturday, each week by its Saturday.
      {"Weekly", "date(PrintTime, 'weekday 6')",
       {"2026-02-14", "2026-02-21", "2026-02-28", "2026-03-07", "2026-03-14", "2026-03-21"}},
      {"Monthly", "strftime('%Y-%m', PrintTime)", {"2025-10", "2025-11", "2025-12", "2026-01", "2026-02", "2026-03"}},
      {"Yearly", "strftime('%Y', PrintTime)", {"2024", "2025", "2026"}},
  };
  for (const auto& v : views) {
    SCOPED_TRACE(v.view);
    form->SelectView(v.view);
    EXPECT_EQ(Shown(), SumsBy(v.key, v.keys));
    ExpectFewTicks(*form->chartPageCounterGroupByPrintOutFormat);
    ExpectFewTicks(*form->chartAverageInkSavings);
  }
  vcl::testing::Screenshot(*form, "statsviewer_years_yearly");

  // One user, then one printer (user07 is UserID 7, "Printer 3" PrinterID 4).
  form->cbUsers->setCurrentText("user07");
  EXPECT_EQ(Shown(), SumsBy("strftime('%Y', PrintTime)", {"2024", "2025", "2026"}, "and UserID = 7"));
  form->cbUsers->setCurrentText("All");
  form->cbPrinters->setCurrentText("Printer 3");
  EXPECT_EQ(Shown(), SumsBy("strftime('%Y', PrintTime)", {"2024", "2025", "2026"}, "and PrinterID = 4"));
  ExpectFewTicks(*form->chartPageCounterGroupByPrintOutFormat);
  vcl::testing::Screenshot(*form, "statsviewer_years_yearly_one_printer");
}

}  // namespace
