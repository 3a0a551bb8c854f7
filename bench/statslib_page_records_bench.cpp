// Page records through PelnorRun's path (load PelnorLib, SaveUsageDetails,
// unload) against plain SQLite opening, inserting and closing per row with
// the same settings. The two alternate row by row, so both see the same disk.
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_ratio.h"
#include "platform/database/connection.h"
#include "platform/database/connection_string.h"
#include "platform/database/database_file.h"
#include "platform/dynlib.h"
#include "statslib/pelnor_lib.h"

namespace {

// Each iteration writes this many rows into each database, and the per-row times below are
// averages over them.
constexpr int kRows = 2000;
constexpr const char* kPassword = "4rTq8Wn";
constexpr const char* kTable =
    "CREATE TABLE UsageDetails (JobID INTEGER NOT NULL, PageNo INTEGER NOT NULL, OriginalCyanInkUsage INTEGER,"
    " ActualCyanInkUsage INTEGER, OriginalMagentaInkUsage INTEGER, ActualMagentaInkUsage INTEGER,"
    " OriginalYellowInkUsage INTEGER, ActualYellowInkUsage INTEGER, OriginalKeyInkUsage INTEGER,"
    " ActualKeyInkUsage INTEGER, CONSTRAINT PK_CONSTRAINT PRIMARY KEY (JobID, PageNo))";

// Resolves the running executable through /proc/self/exe and climbs two folders, so
// /x/build/bench/prog gives /x/build/bin/; readlink writes no terminator, hence the byte kept free
// for it.
std::string BinFolder() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  path[n > 0 ? n : 0] = '\0';
  return std::filesystem::path(path).parent_path().parent_path().string() + "/bin/";
}

// Opens, inserts one row and closes each time, so plain SQLite also pays for its open per row.
// JobID stays 1 and columns 3 to 10 get 300 to 1000, the same values LibraryRow passes.
void PlainSqliteRow(const std::string& file, int page) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_busy_timeout(db, 60000);
  sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db,
                     "Insert into UsageDetails values (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)", -1, &stmt, nullptr);
  sqlite3_bind_int(stmt, 1, 1);
  sqlite3_bind_int(stmt, 2, page);
  for (int i = 3; i <= 10; ++i) sqlite3_bind_int(stmt, i, i * 100);
  // A repeated page breaks the (JobID, PageNo) key and ends the run here.
  if (sqlite3_step(stmt) != SQLITE_DONE) std::abort();
  sqlite3_finalize(stmt);
  sqlite3_close(db);
}

// Loads and frees the library around every row, so its load cost is timed; a missing export or a
// nonzero result aborts.
void LibraryRow(const std::string& library, const std::string& file, int page) {
  win::HMODULE module = win::LoadLibraryA(library.c_str());
  auto save = reinterpret_cast<SaveUsageDetailsProc>(win::GetProcAddress(module, "SaveUsageDetails"));
  if (!save || save(file.c_str(), "", kPassword, 1, page, 300, 400, 500, 600, 700, 800, 900, 1000) != 0) std::abort();
  win::FreeLibrary(module);
}

// Set by the last iteration and read by main for the ratio.
double libraryPerRow = 0, sqlitePerRow = 0;

void PageRecords(benchmark::State& state) {
  // The process id keeps concurrent runs out of each other's folder.
  std::string folder = std::filesystem::temp_directory_path() / ("statslib_bench_" + std::to_string(getpid()));
  std::string library = BinFolder() + "libPelnorLib.so";
  for (auto _ : state) {
    // Both files start empty each iteration, or the repeated page numbers would collide.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::string ours = folder + "/Sparlo.sdf", plain = folder + "/plain.db";
    // Scoped so the connection object is gone before any row is timed.
    ado::CreateDatabaseFile(ours, kPassword);
    {
      ado::TADOConnection connection;
      connection.SetConnectionString(ado::JetConnectionString(ours, kPassword));
      connection.Open();
      connection.Execute(kTable);
    }
    sqlite3* db = nullptr;
    sqlite3_open(plain.c_str(), &db);
    sqlite3_exec(db, kTable, nullptr, nullptr, nullptr);
    sqlite3_close(db);

    using Clock = std::chrono::steady_clock;
    Clock::duration libraryTime{}, sqliteTime{};
    // The two sides alternate row by row and keep separate totals.
    for (int page = 1; page <= kRows; ++page) {
      auto t0 = Clock::now();
      LibraryRow(library, ours, page);
      auto t1 = Clock::now();
      PlainSqliteRow(plain, page);
      auto t2 = Clock::now();
      libraryTime += t1 - t0;
      sqliteTime += t2 - t1;
    }
    libraryPerRow = std::chrono::duration<double>(libraryTime).count() / kRows;
    sqlitePerRow = std::chrono::duration<double>(sqliteTime).count() / kRows;
    state.counters["library_us_per_row"] = libraryPerRow * 1e6;
    state.counters["sqlite_us_per_row"] = sqlitePerRow * 1e6;
  }
  std::filesystem::remove_all(folder);
}
// One iteration only: each one already writes 2000 rows on each side.
BENCHMARK(PageRecords)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  sparlo_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Divides the library's time per row by plain SQLite's, with 1.5 as the goal.
  sparlo_bench::PrintRatio("statslib_page_records_vs_sqlite_per_row", libraryPerRow / sqlitePerRow, 1.5);
  benchmark::Shutdown();
  return 0;
}
