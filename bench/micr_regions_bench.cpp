// Finding the MICR line on a 600-dpi Legal check page, against Ghostscript's
// time to render that page in the same run. Goal: under 10 %.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>

#include "bench_ratio.h"
#include "micr_search.h"
#include "mirle/mirle.h"
#include "rendered_page.h"
#include "synthetic_check.h"

namespace {

constexpr int kDpi = 600;
// Search time is divided by render time, so 0.10 allows the search a tenth of one page render.
constexpr double kGoal = 0.10;

struct Fixture {
  std::filesystem::path folder;
  std::string bmp;
  std::unique_ptr<checktest::LoadedBitmap> page;
};
Fixture* fixture = nullptr;

// A Legal voucher page: a check at the top and the voucher's text below it.
checktest::Page VoucherPage() {
  checktest::Page page;
  page.height = checktest::kLegalHeight;
  checktest::AddCheck(page, mirle::kMicrCandidateRegions[0]);
  const checktest::Page text = checktest::TextPage();
  for (const auto& line : text.texts) {
    if (line.baseline > 4.5) page.texts.push_back(line);
  }
  return page;
}

void GhostscriptRender600DpiLegal(benchmark::State& state) {
  for (auto _ : state) {
    // Each pass builds the page description and renders it to a gray BMP in the fixture folder, so
    // writing the file is part of the anchor's time.
    const auto files = checktest::RenderPages({VoucherPage()}, kDpi, "bmpgray", fixture->folder.string());
    benchmark::DoNotOptimize(files);
  }
}

void MirleGetMicrLineRegions600DpiLegal(benchmark::State& state) {
  for (auto _ : state) {
    char* regions = nullptr;
    MirleGetMicrLineRegions(fixture->page->Get(), kDpi, 0, &regions);
    // A null result means no region was found; the run stops with an error and main then finds no
    // time for it.
    if (regions == nullptr) {
      state.SkipWithError("no region found");
      break;
    }
    // Found regions are freed each pass so memory stays level across iterations.
    MirleFreeMem(reinterpret_cast<void**>(&regions));
  }
}

// MinTime(2) adds "/min_time:2.000" to the names main reads.
BENCHMARK(GhostscriptRender600DpiLegal)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(MirleGetMicrLineRegions600DpiLegal)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Fixture f;
  f.folder = std::filesystem::temp_directory_path() / ("micr-bench-" + std::to_string(std::random_device()()));
  std::filesystem::create_directories(f.folder);
  f.page = std::make_unique<checktest::LoadedBitmap>(
      checktest::RenderPages({VoucherPage()}, kDpi, "bmpgray", f.folder.string()).front());
  fixture = &f;

  sparlo_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The bitmap is released before its folder is deleted.
  f.page.reset();
  std::filesystem::remove_all(f.folder);
  // Seconds throws for a benchmark with no recorded time, as after a run skipped with an error;
  // main then prints why and returns 1 without Shutdown.
  try {
    sparlo_bench::PrintRatio("micr_regions_600dpi_legal",
                             reporter.Seconds("MirleGetMicrLineRegions600DpiLegal/min_time:2.000/real_time") /
                                 reporter.Seconds("GhostscriptRender600DpiLegal/min_time:2.000/real_time"),
                             kGoal);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  benchmark::Shutdown();
  return 0;
}
