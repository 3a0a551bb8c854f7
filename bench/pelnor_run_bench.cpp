// PelnorRun end to end on a ten-page document (render, thin, print to a PDF
// target printer), against Ghostscript writing an image PDF of the same
// document at 600 dpi (-sDEVICE=pdfimage8) in the same run. Goal: no slower.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench_ratio.h"
#include "install_steps.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "testing/machine_root_fixture.h"
#include "testing/raster.h"
#include "testing/registry_values.h"

namespace fs = std::filesystem;
using namespace win;

namespace {

const char* kDocument = R"(%!PS
<< /PageSize [612 792] >> setpagedevice
/Times-Roman findfont 11 scalefont setfont
1 1 10 {
  /page exch def
  0 1 50 { /line exch def 72 720 line 13 mul sub moveto
    (A page of ordinary office text, printed with a share of its dots removed to save toner.) show } for
  0.3 setgray 72 60 200 40 rectfill
  showpage
} for
)";

struct Machine {
  Machine() {
    const char* settings = "SOFTWARE\\Ulmer\\Sparlo";
    testing_support::SetRegistryString(HKEY_LOCAL_MACHINE, settings, "InstallDir", testing_support::BinFolder() + "/");
    setup::WriteGhostscriptKeys();
    platform::AddTargetPrinter("Tovik Sparlo", root / "virtual", 300);
    platform::AddTargetPrinter("Office", root / "office", 300);
    testing_support::SetRegistryString(HKEY_CURRENT_USER, settings, "PrinterName", "Tovik Sparlo");
    testing_support::SetRegistryString(HKEY_CURRENT_USER, settings, "TargetPrinterName", "Office");
    testing_support::SetRegistryNumber(HKEY_CURRENT_USER, settings, "ShowDialog", 0);
    testing_support::SetRegistryNumber(HKEY_CURRENT_USER, settings, "SavingsPercentage", 50);
    document = testing_support::WriteFile(root / "document.ps", kDocument);
  }
  testing_support::TempMachineRoot root;
  std::string document;
};

Machine* machine = nullptr;

void PelnorRunTenPages(benchmark::State& state) {
  for (auto _ : state) {
    if (testing_support::RunProgram({testing_support::BinPath("PelnorRun"), machine->document}) != 0) {
      state.SkipWithError("PelnorRun failed");
      break;
    }
    for (const auto& printed : fs::directory_iterator(machine->root / "office")) fs::remove(printed.path());
  }
}

void GhostscriptImagePdf600(benchmark::State& state) {
  const std::string out = "-sOutputFile=" + (machine->root / "image.pdf");
  for (auto _ : state) {
    if (testing_support::RunProgram({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfimage8", "-r600",
                                     out, machine->document}) != 0) {
      state.SkipWithError("gs failed");
      break;
    }
  }
}

BENCHMARK(GhostscriptImagePdf600)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(PelnorRunTenPages)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

}  // namespace

int main(int argc, char** argv) {
  Machine setup;
  machine = &setup;
  benchmark::Initialize(&argc, argv);
  sparlo_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  sparlo_bench::PrintRatio("pelnorrun_10_pages_vs_gs_pdfimage8_600dpi",
                           reporter.Seconds("PelnorRunTenPages/min_time:3.000/real_time") /
                               reporter.Seconds("GhostscriptImagePdf600/min_time:3.000/real_time"),
                           1.0);
  benchmark::Shutdown();
  return 0;
}
