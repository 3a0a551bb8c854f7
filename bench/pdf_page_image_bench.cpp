// A rendered text page (ink and paper) as a PDF image, against a memcpy of
// its bitmap: the packing to one bit a pixel (goal: within 1.5x) and the
// whole image with its Flate samples (watched). 8 bits a pixel, 300 dpi
// Letter, stored bottom-up as Ghostscript's pages are.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "../platform/gdi/src/gdi_pdf_image.h"
#include "../platform/gdi/src/gdi_two_color_pack.h"
#include "bench_ratio.h"

namespace {

using win::BYTE;

struct TextPage {
  TextPage() {
    format.width = 2552;
    format.height = 3300;
    format.bitCount = 8;
    format.stride = 2552;
    format.colors.resize(256);
    for (int i = 0; i < 256; ++i) format.colors[i] = win::RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    pixels.resize(format.ImageBytes());
    // Paper (entry 215, as in Ghostscript's 256-colour table) with lines of
    // black marks.
    std::mt19937 random(11);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      const bool textLine = (i / format.stride / 40) % 3 == 0;
      pixels[i] = textLine && random() % 4 == 0 ? 0 : 215;
    }
    copy.resize(pixels.size());
    packed.resize((format.width + 7) / 8 * format.height);
  }
  platform::dib::Format format;
  std::vector<BYTE> pixels, copy, packed;
};

TextPage& Page() {
  static TextPage page;
  return page;
}

void Memcpy(benchmark::State& state) {
  TextPage& page = Page();
  for (auto _ : state) {
    std::memcpy(page.copy.data(), page.pixels.data(), page.pixels.size());
    benchmark::ClobberMemory();
  }
}

void PackTwoColors(benchmark::State& state) {
  TextPage& page = Page();
  for (auto _ : state) {
    platform::gdi_pdf::TwoColors used;
    const bool two = platform::gdi_pdf::PackTwoColors(page.format, page.pixels.data(), 0, 0, page.format.width,
                                                       page.format.height, page.packed.data(), used);
    benchmark::DoNotOptimize(two);
    benchmark::ClobberMemory();
  }
}

void DibImage(benchmark::State& state) {
  TextPage& page = Page();
  for (auto _ : state) {
    auto images =
        platform::gdi_pdf::DibImages(page.format, page.pixels.data(), 0, 0, page.format.width, page.format.height);
    benchmark::DoNotOptimize(images);
  }
}

BENCHMARK(Memcpy)->UseRealTime();
BENCHMARK(PackTwoColors)->UseRealTime();
BENCHMARK(DibImage)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  sparlo_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double memcpy = reporter.Seconds("Memcpy/real_time");
  sparlo_bench::PrintRatio("pdf_two_colour_pack_letter300_vs_memcpy",
                           reporter.Seconds("PackTwoColors/real_time") / memcpy, 1.5);
  sparlo_bench::PrintRatio("pdf_two_colour_image_letter300_vs_memcpy", reporter.Seconds("DibImage/real_time") / memcpy,
                           "watched");
  benchmark::Shutdown();
  return 0;
}
