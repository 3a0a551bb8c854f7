// A 17-page PDF printed by an application's road, `lp` to the CUPS queue
// Tovik_Sparlo (the queue's filters turn it into PostScript, the backend
// hands it to the virtual printer), against the same document through
// `spool print`; both print on the same CUPS target queue, whose device
// captures the thinned pages, and both end when that target's job has ended.
// A private scheduler of the benchmark's own; under a root scheduler both run
// as the print service account, as the queue's jobs of root do.
#include <benchmark/benchmark.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench_documents.h"
#include "bench_ratio.h"
#include "platform/cups/jobs.h"
#include "testing/cups_scheduler.h"
#include "testing/machine_root_fixture.h"
#include "testing/raster.h"
#include "testing/registry_values.h"

namespace fs = std::filesystem;
using testing_support::BinPath;
using testing_support::RunProgram;

namespace {

constexpr const char* kTarget = "Capture";
constexpr const char* kServiceAccount = "lp";

struct Machine {
  Machine() {
    fs::permissions(root.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
    cups.AddCaptureQueue(kTarget);
    user = ::geteuid() == 0 ? "root" : ::getpwuid(::geteuid())->pw_name;
    ::setenv("SPARLO_USER", user.c_str(), 1);
    if (RunProgram({BinPath("sparlo-install"), "--cups", "--backend-folder", cups.BackendFolder()}) != 0)
      throw std::runtime_error("sparlo-install --cups failed");
    const char* settings = "SOFTWARE\\Ulmer\\Sparlo";
    testing_support::SetRegistryNumber(win::HKEY_CURRENT_USER, settings, "ShowDialog", 0);
    testing_support::SetRegistryNumber(win::HKEY_CURRENT_USER, settings, "SavingsPercentage", 50);
    testing_support::SetRegistryString(win::HKEY_CURRENT_USER, settings, "TargetPrinterName", kTarget);
    const std::string ps = testing_support::WriteFile(root / "documents/seventeen.ps", sparlo_bench::OfficeText(17));
    document = root / "documents/seventeen.pdf";
    if (RunProgram({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite", "-sOutputFile=" + document, ps}) != 0)
      throw std::runtime_error("cannot make the PDF document");
    if (::geteuid() == 0 && RunProgram({"chown", "-R", std::string(kServiceAccount) + ":", root.Path()}) != 0)
      throw std::runtime_error("cannot hand the machine root to " + std::string(kServiceAccount));
  }
  // A program run as the print service account under root, else as we are.
  std::vector<std::string> AsJobsRun(std::vector<std::string> argv) const {
    if (::geteuid() != 0) return argv;
    argv.insert(argv.begin(), {"setpriv", std::string("--reuid=") + kServiceAccount,
                               std::string("--regid=") + kServiceAccount, "--init-groups"});
    return argv;
  }
  void ForgetCaptures() const {
    std::error_code ignored;
    for (const auto& job : fs::directory_iterator(cups.CaptureFolder(kTarget), ignored))
      if (job.is_directory()) fs::remove_all(job.path(), ignored);
  }

  testing_support::TempMachineRoot root;
  testing_support::CupsScheduler cups;
  std::string user, document;
};

Machine* machine = nullptr;

void SpoolPrint(benchmark::State& state) {
  for (auto _ : state) {
    if (RunProgram(machine->AsJobsRun({BinPath("spool"), "print", "-p", "Tovik Sparlo", "-d", "Seventeen pages",
                                       machine->document}),
                   "", "/dev/null") != 0) {
      state.SkipWithError("spool print failed");
      break;
    }
    state.PauseTiming();
    machine->ForgetCaptures();
    state.ResumeTiming();
  }
}

void LpThroughTheQueue(benchmark::State& state) {
  const std::string said = machine->root / "lp.out";
  for (auto _ : state) {
    if (RunProgram({"lp", "-h", machine->cups.Socket(), "-d", "Tovik_Sparlo", "-t", "Seventeen pages", machine->document},
                   "", said) != 0) {
      state.SkipWithError("lp failed");
      break;
    }
    const std::string text = testing_support::ReadFile(said);  // "request id is Tovik_Sparlo-7 (1 file(s))"
    const auto at = text.find("Tovik_Sparlo-");
    if (at == std::string::npos ||
        platform::cups::FollowJob(std::stoi(text.substr(at + 13))).end != platform::cups::JobEnd::Completed) {
      state.SkipWithError("the job did not complete");
      break;
    }
    state.PauseTiming();
    machine->ForgetCaptures();
    state.ResumeTiming();
  }
}

BENCHMARK(SpoolPrint)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(LpThroughTheQueue)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  Machine setup;
  machine = &setup;
  benchmark::Initialize(&argc, argv);
  sparlo_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  sparlo_bench::PrintRatio("lp_17_pages_through_tovik_sparlo_vs_spool_print",
                           reporter.Seconds("LpThroughTheQueue/iterations:3/real_time") /
                               reporter.Seconds("SpoolPrint/iterations:3/real_time"),
                           1.3);
  benchmark::Shutdown();
  return 0;
}
