// Thinning a page bitmap, against the least work the same pass needs: with
// statistics off a memcpy of the bitmap (goal: within 4x), with statistics on
// one plain 256-bin histogram pass over it (goal: within 1.5x). 8-bit pages
// at 300 dpi Letter and 600 dpi Legal.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench_ratio.h"
#include "platform/gdi_bitmap.h"
#include "processor/ink_saving.h"
#include "testing/dib_section.h"

namespace {

struct PageBitmap {
  PageBitmap(int width, int height) : width(width), height(height) {
    void* bits = nullptr;
    // A colour table of greens, so that every ink channel is counted.
    handle = testing_support::DibSection(width, height, 8, &bits, [](int i) {
      return win::RGBQUAD{win::BYTE(i), win::BYTE(255 - i / 2), win::BYTE(i), 0};
    });
    pixels = static_cast<uint8_t*>(bits);
    size = size_t(win::DibRowBytes(width, 8)) * height;
    // A text page: white paper with lines of dark marks and a few colours.
    std::mt19937 random(11);
    for (size_t i = 0; i < size; ++i) {
      const size_t row = i / win::DibRowBytes(width, 8);
      const bool textLine = (row / 40) % 3 == 0;
      pixels[i] = textLine && random() % 4 == 0 ? uint8_t(random() % 64) : 255;
    }
    copy.resize(size);
  }
  ~PageBitmap() { win::DeleteObject(handle); }
  win::HBITMAP handle;
  uint8_t* pixels;
  size_t size;
  int width, height;
  std::vector<uint8_t> copy;
};

PageBitmap& Letter300() {
  static PageBitmap page(2550, 3300);
  return page;
}
PageBitmap& Legal600() {
  static PageBitmap page(5100, 8400);
  return page;
}

void Memcpy(benchmark::State& state, PageBitmap& page) {
  for (auto _ : state) {
    std::memcpy(page.copy.data(), page.pixels, page.size);
    benchmark::ClobberMemory();
  }
}

void Histogram(benchmark::State& state, PageBitmap& page) {
  for (auto _ : state) {
    uint64_t counts[256] = {};
    for (size_t i = 0; i < page.size; ++i) ++counts[page.pixels[i]];
    benchmark::DoNotOptimize(counts);
  }
}

void Thin(benchmark::State& state, PageBitmap& page, bool statistics) {
  for (auto _ : state) {
    auto record = ThinPageBitmap(page.handle, 50, statistics, false, nullptr, 0);
    benchmark::DoNotOptimize(record);
  }
}

BENCHMARK_CAPTURE(Memcpy, letter300, Letter300())->UseRealTime();
BENCHMARK_CAPTURE(Thin, letter300_stats_off, Letter300(), false)->UseRealTime();
BENCHMARK_CAPTURE(Histogram, letter300, Letter300())->UseRealTime();
BENCHMARK_CAPTURE(Thin, letter300_stats_on, Letter300(), true)->UseRealTime();
BENCHMARK_CAPTURE(Memcpy, legal600, Legal600())->UseRealTime();
BENCHMARK_CAPTURE(Thin, legal600_stats_off, Legal600(), false)->UseRealTime();
BENCHMARK_CAPTURE(Histogram, legal600, Legal600())->UseRealTime();
BENCHMARK_CAPTURE(Thin, legal600_stats_on, Legal600(), true)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  sparlo_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  using sparlo_bench::PrintRatio;
  for (const char* page : {"letter300", "legal600"}) {
    const std::string p = page;
    PrintRatio("thinning_" + p + "_stats_off_vs_memcpy",
               reporter.Seconds("Thin/" + p + "_stats_off/real_time") / reporter.Seconds("Memcpy/" + p + "/real_time"), 4);
    PrintRatio("thinning_" + p + "_stats_on_vs_histogram",
               reporter.Seconds("Thin/" + p + "_stats_on/real_time") / reporter.Seconds("Histogram/" + p + "/real_time"),
               1.5);
  }
  benchmark::Shutdown();
  return 0;
}
