// Printing a 600-dpi Letter page through the banded bitmap printing into a
// PDF target, against writing the same bitmap to an uncompressed BMP file, in
// the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench_ratio.h"
#include "platform/gdi_bitmap.h"
#include "platform/gdi_bmp.h"
#include "platform/gdi_dc.h"
#include "platform/gdi_device.h"
#include "support/bitmap_print.h"
#include "testing/dib_section.h"
#include "testing/machine_root_fixture.h"

using namespace win;

namespace {

// An 8-bit DIB of 5100 by 6600 pixels, 8.5 by 11 inches at 600 dpi, built once and shared by both
// benchmarks; root holds the folder their output files go to.
struct Page {
  Page() {
    const LONG width = 5100, height = 6600;
    void* bits = nullptr;
    bitmap = testing_support::DibSection(width, height, 8, &bits);
    // A thinned text page: paper with lines of a 50 % dot pattern.
    const DWORD rowBytes = DibRowBytes(width, 8);
    std::mt19937 random(5);
    for (LONG y = 0; y < height; ++y) {
      BYTE* row = static_cast<BYTE*>(bits) + size_t(y) * rowBytes;
      // Rows come in bands of 80 and every third band is text: y = 100 is band 1, paper; y = 250
      // is band 3, text. In text rows only pixels with x + y even are candidates, and two in three
      // of those turn to 0, about a third of the band.
      const bool text = (y / 80) % 3 == 0;
      for (LONG x = 0; x < width; ++x) row[x] = text && (x + y) % 2 == 0 && random() % 3 != 0 ? 0 : 255;
    }
  }
  ~Page() { DeleteObject(bitmap); }
  HBITMAP bitmap;
  testing_support::TempMachineRoot root;
};

Page* page = nullptr;

void BandedPrint600DpiLetter(benchmark::State& state) {
  const platform::DeviceDescription device = platform::GenericPdfDevice(600);
  const std::string pdf = page->root / "page.pdf";
  // Creating the DC, printing and DeleteDC all sit inside the timed loop, each pass writing
  // page.pdf again.
  for (auto _ : state) {
    HDC dc = platform::CreatePrinterDC(device, nullptr, pdf);
    CBitmapPrint print(page->bitmap);
    print.SetBitmapResolution(600);
    print.SetSourceRect({0, 0, 5100, 6600});
    print.Print(dc, "bench", BP_SCALE_NONE);
    DeleteDC(dc);
  }
}

void UncompressedBmp600DpiLetter(benchmark::State& state) {
  const std::string file = page->root / "page.bmp";
  for (auto _ : state) platform::SaveBmpFile(page->bitmap, file);
}

BENCHMARK(UncompressedBmp600DpiLetter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BandedPrint600DpiLetter)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // The page is built before any benchmark runs and outlives them all; the global pointer is how
  // the benchmark functions reach it.
  Page setup;
  page = &setup;
  benchmark::Initialize(&argc, argv);
  sparlo_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  sparlo_bench::PrintRatio("banded_print_600dpi_letter_vs_bmp_file",
                           reporter.Seconds("BandedPrint600DpiLetter/real_time") /
                               reporter.Seconds("UncompressedBmp600DpiLetter/real_time"),
                           "none");
  benchmark::Shutdown();
  return 0;
}
