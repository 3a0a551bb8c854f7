// The statistics viewer on two years of an office's printing: 300 000 jobs
// of 20 users on 5 printers (about 6 million pages, page rows for half the
// users), against plain SQLite computing the same figures from the same
// file. The viewer runs offscreen in this process, as an administrator:
// - its first summary: the window made, shown and drawn, against the
//   summary's three sums;
// - its history page, from the summary: against the users, the printers
//   that printed and the week's sums;
// - each view (daily, weekly, monthly, yearly), one user's and one printer's
//   yearly history: the bins drawn, against one grouped query of the same
//   bins' sums.
// Each pair runs five times, one side right after the other, and the median
// pair counts; the goals are at Goal. Also reported: the time to build the
// database, and the viewer's peak memory while it shows three years of jobs
// against what it held before (goal: no more than a tenth above).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QTimeEdit>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench_ratio.h"
#include "dbsetup/database_password.h"
#include "dbsetup/tarvo_db_utils.h"
#include "framework7/data/db_date_time.h"
#include "main_form.h"
#include "testing/machine_root_fixture.h"
#include "testing/registry_values.h"
#include "testing/usage_history.h"
#include "vcl/application.h"

namespace {

using Clock = std::chrono::steady_clock;
using statsviewer::CTarvoChartTime;
using statsviewer::TBinUnit;

constexpr int kJobs = 300000;
constexpr int kPairs = 5;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The process's resident memory ("VmRSS:") or its peak since the last reset ("VmHWM:").
long StatusKb(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + field.size());
  return 0;
}

void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Plain SQLite on the same file, read-only.
class PlainSqlite {
 public:
  explicit PlainSqlite(const std::string& file) {
    sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr);
  }
  ~PlainSqlite() { sqlite3_close(db_); }
  // Every value of every row, summed: the figures are read, not only found.
  double Sum(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) std::abort();
    double total = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW)
      for (int i = 0; i < sqlite3_column_count(stmt); ++i) total += sqlite3_column_double(stmt, i);
    sqlite3_finalize(stmt);
    return total;
  }

 private:
  sqlite3* db_ = nullptr;
};

const std::string kSummarySql[] = {
    "select PrintOutFormatID, sum(NumOfPages), sum(SparSetting * NumOfPages) from UsageHistory group by "
    "PrintOutFormatID",
    "select sum(NumOfPages) from UsageHistory where PrintOutFormatID = 1 and IsCheckDocument > 0",
    "select julianday(min(PrintTime)), julianday(max(PrintTime)) from UsageHistory"};

// The bins' sums of a window in one statement, the bins by their starts.
std::string BinsSql(TBinUnit unit, int bins, delphi::TDateTime end, const std::string& filter) {
  const delphi::TDateTime start = CTarvoChartTime::StepBack(unit, bins, end);
  std::string which = "case";
  for (int i = 1; i < bins; ++i)
    which += " when PrintTime < '" + fw7::DbDateTimeText(CTarvoChartTime::StepForward(unit, i, start)) + "' then " +
             std::to_string(i - 1);
  which += " else " + std::to_string(bins - 1) + " end";
  return "select " + which +
         " as bin, sum(case when PrintOutFormatID = 1 then NumOfPages end), sum(case when PrintOutFormatID = 1 and "
         "IsCheckDocument > 0 then NumOfPages end), sum(case when PrintOutFormatID = 2 then NumOfPages end), "
         "sum(case when PrintOutFormatID > 2 then NumOfPages end), sum(case when PrintOutFormatID = 1 then "
         "SparSetting * NumOfPages end) from UsageHistory where PrintTime >= '" +
         fw7::DbDateTimeText(start) + "' and PrintTime < '" + fw7::DbDateTimeText(end) + "'" + filter +
         " group by bin";
}

struct Figure {
  std::string name;
  std::function<void()> viewer, sqlite;
  // Untimed, before each pair: where the viewer comes from.
  std::function<void()> before = [] {};
  double viewerSeconds = 0, sqliteSeconds = 0;
  // The viewer's highest peak of resident memory against what it held before.
  double peakGrowth = 0;
};

// The median of kPairs pairs; the viewer's peak memory over all of them.
void Measure(Figure& figure) {
  const sparlo_bench::PairSeconds pair = sparlo_bench::MedianPair(
      kPairs, figure.before,
      [&] {
        ResetPeak();
        const long resident = StatusKb("VmRSS:");
        figure.viewer();
        figure.peakGrowth = std::max(figure.peakGrowth, double(StatusKb("VmHWM:")) / double(resident));
      },
      figure.sqlite);
  figure.viewerSeconds = pair.ours;
  figure.sqliteSeconds = pair.anchor;
}

// The viewer reads the jobs of a window row by row where SQLite sums them in
// place: within three times SQLite where the rows count (the summary within
// two: SQLite's statements are its own; the history page within three, its
// users' and printers' look-ups beside a week). A day's and a week's jobs
// SQLite sums in a millisecond or a few; there the viewer's time is drawing
// its two charts, about 15 ms.
double Goal(const std::string& figure) {
  if (figure == "first_summary") return 2;
  if (figure == "view_Daily") return 15;
  if (figure == "view_Weekly") return 6;
  return 3;
}

std::vector<Figure> figures;
double buildSeconds = 0, databaseMb = 0;

void Viewer(benchmark::State& state) {
  for (auto _ : state) {
    testing_support::TempMachineRoot root;
    testing_support::SetRegistryString(win::HKEY_LOCAL_MACHINE, "SOFTWARE\\Tovik\\Platform", "Administrators",
                                       std::string("tester\0", 8), win::REG_MULTI_SZ);
    statsviewer::TStatProgram program;
    program.DatabaseFile = root / "Sparlo.sdf";
    program.DatabasePassword = dbsetup::DatabasePassword("Ulmer", "Sparlo");
    program.PositionFile = root / "PelnorStat.ini";
    const delphi::TDateTime today = std::floor(delphi::Now());
    auto t0 = Clock::now();
    if (dbsetup::CTarvoDBUtils::SetupDatabase(testing_support::BinPath("Sparlo.tdf"),
                                              testing_support::BinPath("Sparlo.sch"), program.DatabaseFile, "",
                                              program.DatabasePassword, false) != 1)
      std::abort();
    testing_support::FillUsageHistory(program.DatabaseFile, program.DatabasePassword,
                                      {.Jobs = kJobs, .First = today - 730, .Days = 730});
    buildSeconds = Seconds(Clock::now() - t0);
    databaseMb = double(std::filesystem::file_size(program.DatabaseFile)) / (1 << 20);
    state.counters["build_s"] = buildSeconds;

    PlainSqlite plain(program.DatabaseFile);
    vcl::TApplication application;
    std::unique_ptr<statsviewer::TPelnorStatMainForm> form;
    auto open = [&] {
      form = std::make_unique<statsviewer::TPelnorStatMainForm>(program);
      form->resize(900, 620);
      form->show();
      form->grab();
    };
    auto drawn = [&] {
      QApplication::processEvents();
      form->grab();
    };
    figures.push_back({"first_summary", open, [&] { for (const std::string& sql : kSummarySql) plain.Sum(sql); },
                       [&] { form.reset(); }});
    Measure(figures.back());
    // The history page from the summary: the users, the printers that
    // printed, and the week's days.
    const delphi::TDateTime now = delphi::Now();
    const delphi::TDateTime dayEnd = CTarvoChartTime::AlignToUnit(TBinUnit::Day, 1, now);
    figures.push_back({"history_page",
                       [&] {
                         form->BitBtnMoreDetails->click();
                         drawn();
                       },
                       [&] {
                         plain.Sum("select UserID from Users order by UserName");
                         plain.Sum("select PrinterID from Printer where PrinterID in (select distinct PrinterID from "
                                   "UsageHistory) order by PrinterName");
                         plain.Sum(BinsSql(TBinUnit::Day, 7, dayEnd, ""));
                       },
                       [&] {
                         form->BitBtnSummary->click();
                         drawn();
                       }});
    Measure(figures.back());
    struct View {
      const char* name;
      TBinUnit unit;
      int bins;
    };
    const View views[] = {{"Daily", TBinUnit::Day, 7}, {"Weekly", TBinUnit::Week, 6},
                          {"Monthly", TBinUnit::Month, 6}, {"Yearly", TBinUnit::Year, 3}};
    for (const View& view : views) {
      const delphi::TDateTime end = CTarvoChartTime::AlignToUnit(view.unit, 1, now);
      // Each time the view is chosen anew, coming from another.
      figures.push_back({std::string("view_") + view.name,
                         [&] {
                           form->SelectView(view.name);
                           drawn();
                         },
                         [&, end] { plain.Sum(BinsSql(view.unit, view.bins, end, "")); },
                         [&] {
                           form->SelectView(view.name == std::string("Daily") ? "Weekly" : "Daily");
                           drawn();
                         }});
      Measure(figures.back());
    }
    // One user's, then one printer's yearly history ("user07" is UserID 7,
    // "Printer 3" PrinterID 4), each chosen coming from "All".
    const delphi::TDateTime yearEnd = CTarvoChartTime::AlignToUnit(TBinUnit::Year, 1, now);
    const struct {
      const char* name;
      QComboBox* box;
      const char* choice;
      const char* filter;
    } filters[] = {{"yearly_one_user", form->cbUsers, "user07", " and UserID = 7"},
                   {"yearly_one_printer", form->cbPrinters, "Printer 3", " and PrinterID = 4"}};
    for (const auto& f : filters) {
      figures.push_back({f.name,
                         [&] {
                           f.box->setCurrentText(f.choice);
                           drawn();
                         },
                         [&] { plain.Sum(BinsSql(TBinUnit::Year, 3, yearEnd, f.filter)); },
                         [&] {
                           f.box->setCurrentIndex(0);
                           drawn();
                         }});
      Measure(figures.back());
      f.box->setCurrentIndex(0);
    }
    form.reset();
    for (const Figure& f : figures) {
      state.counters[f.name + "_ms"] = f.viewerSeconds * 1e3;
      state.counters[f.name + "_sqlite_ms"] = f.sqliteSeconds * 1e3;
    }
    state.counters["database_MB"] = databaseMb;
  }
}
BENCHMARK(Viewer)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  const std::string runtime = std::filesystem::temp_directory_path() / ("statsviewer_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  QApplication qt(argc, argv);
  benchmark::Initialize(&argc, argv);
  sparlo_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const Figure& f : figures)
    sparlo_bench::PrintRatio("statsviewer_" + f.name + "_vs_sqlite", f.viewerSeconds / f.sqliteSeconds, Goal(f.name));
  for (const Figure& f : figures)
    if (f.name == "view_Yearly") sparlo_bench::PrintRatio("statsviewer_view_Yearly_peak_memory_vs_before", f.peakGrowth, 1.1);
  benchmark::Shutdown();
  std::filesystem::remove_all(runtime);
  return 0;
}
