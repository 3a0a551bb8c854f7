// The statistics library and the database set-up on two years of an
// office's printing (300 000 jobs, about 6 million pages, page rows for half
// the users), each beside an anchor from the same run:
// - booking a job of 20 pages as PelnorRun does (load PelnorLib,
//   SaveUsageStatistics, SaveUsageDetails per page, unload), into that
//   database against into a new one; goal: no slower than a fifth more;
// - the set-up's check of that database, already current (every start of the
//   configuration program runs it), against its check of a new one; goal:
//   as much time, within half again;
// - the set-up's upgrade of the same jobs in a version 1.0 database (the
//   table rebuilt for its new time column) against plain SQLite running the
//   same rebuild on a copy of the file; goal: within half again.
// Pairs alternate, one side right after the other, and the median counts.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench_ratio.h"
#include "dbsetup/database_password.h"
#include "dbsetup/schema_files.h"
#include "dbsetup/tarvo_db_utils.h"
#include "delphi/date_time.h"
#include "platform/dynlib.h"
#include "statslib/pelnor_lib.h"
#include "testing/machine_root_fixture.h"
#include "testing/usage_history.h"
#include "testing/usage_schema.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kJobs = 300000;
constexpr int kPagesPerJob = 20;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// One job booked as PelnorRun books it.
void BookJob(const std::string& library, const std::string& file, const std::string& password, int n) {
  win::HMODULE module = win::LoadLibraryA(library.c_str());
  auto save = reinterpret_cast<SaveUsageStatisticsProc>(win::GetProcAddress(module, "SaveUsageStatistics"));
  auto details = reinterpret_cast<SaveUsageDetailsProc>(win::GetProcAddress(module, "SaveUsageDetails"));
  const std::string user = "user" + std::to_string(1 + n % 20);
  const std::int32_t job =
      save ? save(file.c_str(), "", password.c_str(), user.c_str(), "Printer 2", "", kPagesPerJob, 40, 0) : 0;
  if (job == 0 || !details) std::abort();
  for (int page = 1; page <= kPagesPerJob; ++page)
    if (details(file.c_str(), "", password.c_str(), job, page, 300, 200, 400, 300, 500, 400, 900, 700) != 0)
      std::abort();
  win::FreeLibrary(module);
}

void Exec(sqlite3* db, const std::string& sql) {
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
}

std::string Text(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* stmt = nullptr;
  std::string text;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
    text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
  sqlite3_finalize(stmt);
  return text;
}

struct Figures {
  double bookingLarge = 0, bookingNew = 0, checkLarge = 0, checkNew = 0, upgrade = 0, upgradeSqlite = 0;
  double largeMb = 0, buildSeconds = 0;
} figures;

void UsageDatabase(benchmark::State& state) {
  for (auto _ : state) {
    testing_support::TempMachineRoot root;
    const std::string password = dbsetup::DatabasePassword("Ulmer", "Sparlo");
    const std::string templateFile = testing_support::BinPath("Sparlo.tdf");
    const std::string schemaFile = testing_support::BinPath("Sparlo.sch");
    const std::string library = testing_support::BinPath("libPelnorLib.so");
    const std::string large = root / "large.sdf", fresh = root / "new.sdf";
    const delphi::TDateTime today = std::floor(delphi::Now());
    auto setup = [&](const std::string& file) {
      return dbsetup::CTarvoDBUtils::SetupDatabase(templateFile, schemaFile, file, "", password, false);
    };
    auto t0 = Clock::now();
    if (setup(large) != 1 || setup(fresh) != 1) std::abort();
    testing_support::FillUsageHistory(large, password, {.Jobs = kJobs, .First = today - 730, .Days = 730});
    figures.buildSeconds = Seconds(Clock::now() - t0);
    figures.largeMb = double(fs::file_size(large)) / (1 << 20);

    int n = 0;
    const auto booking = sparlo_bench::MedianPair(21, [] {}, [&] { BookJob(library, large, password, ++n); },
                                                  [&] { BookJob(library, fresh, password, ++n); });
    figures.bookingLarge = booking.ours;
    figures.bookingNew = booking.anchor;
    const auto check = sparlo_bench::MedianPair(
        11, [] {}, [&] { if (setup(large) != 0) std::abort(); }, [&] { if (setup(fresh) != 0) std::abort(); });
    figures.checkLarge = check.ours;
    figures.checkNew = check.anchor;

    // The same jobs in a version 1.0 database, and a copy of it for SQLite.
    const std::string oldTemplate = root / "old.tdf", oldSchema = root / "old.sch";
    const std::string old = root / "old.sdf", copy = root / "copy.sdf";
    dbsetup::WriteSchemaFiles(testing_support::Version10SchemaText(), oldTemplate, oldSchema, password);
    // The shipped table's definition, as SQLite's rebuild writes it.
    std::string table, index;
    {
      sqlite3* db = nullptr;
      sqlite3_open_v2(fresh.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
      table = Text(db, "select sql from sqlite_schema where name = 'UsageHistory'");
      index = Text(db, "select sql from sqlite_schema where name = 'UsageHistoryByTime'");
      table.replace(table.find("\"UsageHistory\""), 14, "\"UsageHistoryNew\"");
      index += "; " + Text(db, "select sql from sqlite_schema where name = 'UsageDetails'");
      sqlite3_close(db);
    }
    auto makeOld = [&] {
      for (const std::string& f : {old, copy})
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(f + suffix);
      if (dbsetup::CTarvoDBUtils::SetupDatabase(oldTemplate, oldSchema, old, "", password, false) != 1) std::abort();
      testing_support::UsagePlan plan{.Jobs = kJobs, .PageRows = false, .PrintTimes = false};
      testing_support::FillUsageHistory(old, password, plan);
      fs::copy_file(old, copy);
    };
    const auto upgrade = sparlo_bench::MedianPair(
        3, makeOld, [&] { if (setup(old) != 2) std::abort(); },
        [&] {
          sqlite3* db = nullptr;
          sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
          Exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; BEGIN IMMEDIATE; " + table +
                       "; INSERT INTO UsageHistoryNew (JobID, UserID, PrinterID, PrintOutFormatID, NumOfPages, "
                       "SparSetting, IsCheckDocument) SELECT JobID, UserID, PrinterID, PrintOutFormatID, NumOfPages, "
                       "SparSetting, IsCheckDocument FROM UsageHistory; DROP TABLE UsageHistory; "
                       "ALTER TABLE UsageHistoryNew RENAME TO UsageHistory; " + index +
                       "; UPDATE Properties SET KeyValue = '1.1' WHERE KeyName = 'Version'; COMMIT");
          sqlite3_close(db);
        });
    figures.upgrade = upgrade.ours;
    figures.upgradeSqlite = upgrade.anchor;

    state.counters["build_s"] = figures.buildSeconds;
    state.counters["database_MB"] = figures.largeMb;
    state.counters["booking_large_ms"] = figures.bookingLarge * 1e3;
    state.counters["booking_new_ms"] = figures.bookingNew * 1e3;
    state.counters["check_large_ms"] = figures.checkLarge * 1e3;
    state.counters["check_new_ms"] = figures.checkNew * 1e3;
    state.counters["upgrade_ms"] = figures.upgrade * 1e3;
    state.counters["upgrade_sqlite_ms"] = figures.upgradeSqlite * 1e3;
  }
}
BENCHMARK(UsageDatabase)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  sparlo_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  sparlo_bench::PrintRatio("statslib_booking_large_vs_new_database", figures.bookingLarge / figures.bookingNew, 1.2);
  sparlo_bench::PrintRatio("dbsetup_current_check_large_vs_new_database", figures.checkLarge / figures.checkNew, 1.5);
  sparlo_bench::PrintRatio("dbsetup_upgrade_1_0_vs_sqlite", figures.upgrade / figures.upgradeSqlite, 1.5);
  benchmark::Shutdown();
  return 0;
}
