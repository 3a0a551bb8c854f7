// PelnorRun end to end (render, thin, print to a PDF target printer), in the
// same run as Ghostscript alone on the same documents:
// - ten pages onto a 300-dpi printer against Ghostscript writing an image PDF
//   at 600 dpi (-sDEVICE=pdfimage8); goal: no slower;
// - seventeen pages of text onto a 600-dpi printer against Ghostscript only
//   rendering them at 300 dpi (the floor: every page must be rendered once),
//   in wall time and in the CPU time of the whole process tree.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench_documents.h"
#include "bench_ratio.h"
#include "install_steps.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "testing/machine_root_fixture.h"
#include "testing/registry_values.h"

namespace fs = std::filesystem;
using namespace win;

namespace {

const char* kTenPages = R"(%!PS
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

// The user and system CPU time of a finished child and everything it waited for.
double ChildSeconds(const rusage& usage) {
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct ProcessTreeTime {
  double cpu = 0, user = 0, system = 0;
  long peakKb = 0;  // the largest resident size of one process of the tree
  long faults = 0;  // page faults (minor) of the tree
  int runs = 0;
};
std::map<std::string, ProcessTreeTime> cpuTimes;

// Runs a program (argv, no shell) and books the CPU time of its whole tree.
int RunTimed(const std::string& figure, const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return -1;
  ProcessTreeTime& t = cpuTimes[figure];
  t.cpu += ChildSeconds(usage);
  t.user += double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) / 1e6;
  t.system += double(usage.ru_stime.tv_sec) + double(usage.ru_stime.tv_usec) / 1e6;
  t.peakKb = std::max(t.peakKb, usage.ru_maxrss);
  t.faults += usage.ru_minflt;
  ++t.runs;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

double CpuPerRun(const std::string& figure) {
  const ProcessTreeTime& t = cpuTimes.at(figure);
  return t.cpu / t.runs;
}

struct Machine {
  Machine() {
    const char* settings = "SOFTWARE\\Ulmer\\Sparlo";
    testing_support::SetRegistryString(HKEY_LOCAL_MACHINE, settings, "InstallDir", testing_support::BinFolder() + "/");
    setup::WriteGhostscriptKeys();
    platform::AddTargetPrinter("Tovik Sparlo", root / "virtual", 300);
    platform::AddTargetPrinter("Office", root / "office", 300);
    platform::AddTargetPrinter("Office 600", root / "office600", 600);
    testing_support::SetRegistryString(HKEY_CURRENT_USER, settings, "PrinterName", "Tovik Sparlo");
    testing_support::SetRegistryNumber(HKEY_CURRENT_USER, settings, "ShowDialog", 0);
    testing_support::SetRegistryNumber(HKEY_CURRENT_USER, settings, "SavingsPercentage", 50);
    tenPages = testing_support::WriteFile(root / "ten.ps", kTenPages);
    seventeenPages = testing_support::WriteFile(root / "seventeen.ps", sparlo_bench::kSeventeenPages);
  }
  void PrintOn(const char* printer) {
    testing_support::SetRegistryString(HKEY_CURRENT_USER, "SOFTWARE\\Ulmer\\Sparlo", "TargetPrinterName", printer);
  }
  testing_support::TempMachineRoot root;
  std::string tenPages, seventeenPages;
};

Machine* machine = nullptr;

void RunPelnorRun(benchmark::State& state, const char* printer, const std::string& folder,
                  const std::string& document, const std::string& figure) {
  machine->PrintOn(printer);
  for (auto _ : state) {
    if (RunTimed(figure, {testing_support::BinPath("PelnorRun"), document}) != 0) {
      state.SkipWithError("PelnorRun failed");
      break;
    }
    for (const auto& printed : fs::directory_iterator(folder)) fs::remove(printed.path());
  }
}

void RunGhostscript(benchmark::State& state, const std::vector<std::string>& argv, const std::string& figure) {
  for (auto _ : state) {
    if (RunTimed(figure, argv) != 0) {
      state.SkipWithError("gs failed");
      break;
    }
  }
}

void PelnorRunTenPages(benchmark::State& state) {
  RunPelnorRun(state, "Office", machine->root / "office", machine->tenPages, "pelnorrun10");
}

void GhostscriptImagePdf600(benchmark::State& state) {
  RunGhostscript(state,
                 {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfimage8", "-r600",
                  "-sOutputFile=" + (machine->root / "image.pdf"), machine->tenPages},
                 "pdfimage8");
}

void PelnorRunSeventeenPages(benchmark::State& state) {
  RunPelnorRun(state, "Office 600", machine->root / "office600", machine->seventeenPages, "pelnorrun17");
}

void GhostscriptRender300(benchmark::State& state) {
  RunGhostscript(state,
                 {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=bmp256", "-r300", "-sOutputFile=/dev/null",
                  machine->seventeenPages},
                 "render300");
}

BENCHMARK(GhostscriptImagePdf600)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(PelnorRunTenPages)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(GhostscriptRender300)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(PelnorRunSeventeenPages)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

void PrintCpu(const char* figure) {
  const ProcessTreeTime& t = cpuTimes.at(figure);
  std::printf("cpu %-12s %.3f s a run (user %.3f, system %.3f), %ld page faults a run, peak resident %ld kB\n",
              figure, t.cpu / t.runs, t.user / t.runs, t.system / t.runs, t.faults / t.runs, t.peakKb);
}

}  // namespace

int main(int argc, char** argv) {
  Machine setup;
  machine = &setup;
  benchmark::Initialize(&argc, argv);
  sparlo_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* figure : {"pdfimage8", "pelnorrun10", "render300", "pelnorrun17"})
    if (cpuTimes.count(figure)) PrintCpu(figure);
  sparlo_bench::PrintRatio("pelnorrun_10_pages_vs_gs_pdfimage8_600dpi",
                           reporter.Seconds("PelnorRunTenPages/min_time:3.000/real_time") /
                               reporter.Seconds("GhostscriptImagePdf600/min_time:3.000/real_time"),
                           1.0);
  sparlo_bench::PrintRatio("pelnorrun_17_pages_vs_gs_render_300",
                           reporter.Seconds("PelnorRunSeventeenPages/min_time:3.000/real_time") /
                               reporter.Seconds("GhostscriptRender300/min_time:3.000/real_time"),
                           1.3);
  sparlo_bench::PrintRatio("pelnorrun_17_pages_cpu_vs_gs_render_300",
                           CpuPerRun("pelnorrun17") / CpuPerRun("render300"), 2.0);
  benchmark::Shutdown();
  return 0;
}
