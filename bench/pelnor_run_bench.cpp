// PelnorRun end to end (render, thin, print to a PDF target printer), in the
// same run as Ghostscript alone on the same documents:
// - ten pages onto a 300-dpi printer against Ghostscript writing an image PDF
//   at 600 dpi (-sDEVICE=pdfimage8); goal: no slower;
// - seventeen pages of text onto a 600-dpi printer against Ghostscript only
//   rendering them at 300 dpi (the floor: every page must be rendered once),
//   in wall time and in the CPU time of the whole process tree;
// - the same text over 108 pages, where Ghostscript's start-up no longer
//   hides the processor's cost of each page, and the job's peak memory (the
//   processor and its Ghostscript together) against Ghostscript's own plus
//   four pages' bitmaps.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>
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

constexpr int kLongJobPages = 108;
// One Letter page at 300 dpi, 8 bits a pixel: rows of 2552 bytes.
constexpr long kPageBitmapKb = 2552L * 3300 / 1024;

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
    seventeenPages = testing_support::WriteFile(root / "seventeen.ps", sparlo_bench::OfficeText(17));
    longJob = testing_support::WriteFile(root / "long.ps", sparlo_bench::OfficeText(kLongJobPages));
  }
  void PrintOn(const char* printer) {
    testing_support::SetRegistryString(HKEY_CURRENT_USER, "SOFTWARE\\Ulmer\\Sparlo", "TargetPrinterName", printer);
  }
  testing_support::TempMachineRoot root;
  std::string tenPages, seventeenPages, longJob;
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

// Ghostscript rendering a document's pages at 300 dpi for nobody: the floor.
std::vector<std::string> GhostscriptRender300Argv(const std::string& document) {
  return {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=bmp256", "-r300", "-sOutputFile=/dev/null", document};
}

void GhostscriptRender300(benchmark::State& state) {
  RunGhostscript(state, GhostscriptRender300Argv(machine->seventeenPages), "render300");
}

// The long job and Ghostscript alone on its document, one after the other in
// pairs: a machine whose pace drifts (a virtual one, busy neighbours) moves
// both sides of a pair alike, and the median of the pairs' ratios tells.
struct PairRatios {
  std::vector<double> wall, cpu;
};
PairRatios longJobPairs;

void LongJobInPairs(benchmark::State& state) {
  machine->PrintOn("Office 600");
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    const double gsCpu = cpuTimes["render300long"].cpu, jobCpu = cpuTimes["pelnorrun108"].cpu;
    const Clock::time_point start = Clock::now();
    if (RunTimed("render300long", GhostscriptRender300Argv(machine->longJob)) != 0) {
      state.SkipWithError("gs failed");
      break;
    }
    const Clock::time_point between = Clock::now();
    if (RunTimed("pelnorrun108", {testing_support::BinPath("PelnorRun"), machine->longJob}) != 0) {
      state.SkipWithError("PelnorRun failed");
      break;
    }
    const Clock::time_point end = Clock::now();
    for (const auto& printed : fs::directory_iterator(machine->root / "office600")) fs::remove(printed.path());
    longJobPairs.wall.push_back(std::chrono::duration<double>(end - between).count() /
                                std::chrono::duration<double>(between - start).count());
    longJobPairs.cpu.push_back((cpuTimes["pelnorrun108"].cpu - jobCpu) / (cpuTimes["render300long"].cpu - gsCpu));
  }
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

BENCHMARK(GhostscriptImagePdf600)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(PelnorRunTenPages)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(GhostscriptRender300)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(PelnorRunSeventeenPages)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(LongJobInPairs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void PrintCpu(const char* figure) {
  const ProcessTreeTime& t = cpuTimes.at(figure);
  std::printf("cpu %-12s %.3f s a run (user %.3f, system %.3f), %ld page faults a run, peak resident %ld kB\n",
              figure, t.cpu / t.runs, t.user / t.runs, t.system / t.runs, t.faults / t.runs, t.peakKb);
}

// A field of /proc/PID/status in kB (0 when the process has gone).
long StatusKb(pid_t pid, const char* field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(status, line))
    if (line.compare(0, key.size(), key) == 0) return std::atol(line.c_str() + key.size());
  return 0;
}

// The children of every thread of a process.
std::vector<pid_t> Children(pid_t pid) {
  std::vector<pid_t> children;
  std::error_code error;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream list(task.path() / "children");
    pid_t child = 0;
    while (list >> child) children.push_back(child);
  }
  return children;
}

struct TreeMemory {
  long peakKb = 0;      // the largest sum of the tree's resident sizes seen at one time
  long topPeakKb = 0;   // the program's own high-water mark
  long childPeakKb = 0; // the largest high-water mark of one of its children
};

// Runs a program once and samples the resident size of it and its children
// every millisecond: the peak of the job as a whole, not of its largest process.
TreeMemory RunSampled(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  TreeMemory memory;
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return memory;
  std::atomic<bool> done{false};
  std::thread sampler([&] {
    while (!done) {
      long sum = StatusKb(pid, "VmRSS");
      memory.topPeakKb = std::max(memory.topPeakKb, StatusKb(pid, "VmHWM"));
      for (pid_t child : Children(pid)) {
        sum += StatusKb(child, "VmRSS");
        memory.childPeakKb = std::max(memory.childPeakKb, StatusKb(child, "VmHWM"));
      }
      memory.peakKb = std::max(memory.peakKb, sum);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  done = true;
  sampler.join();
  memory.topPeakKb = std::max<long>(memory.topPeakKb, usage.ru_maxrss);
  return memory;
}

// The 108-page job's peak memory against Ghostscript's own peak on the same
// document plus four pages' bitmaps.
void ReportLongJobMemory() {
  machine->PrintOn("Office 600");
  TreeMemory job = RunSampled({testing_support::BinPath("PelnorRun"), machine->longJob});
  for (const auto& printed : fs::directory_iterator(machine->root / "office600")) fs::remove(printed.path());
  TreeMemory gs = RunSampled(GhostscriptRender300Argv(machine->longJob));
  std::printf("memory pelnorrun108: job peak %ld kB (PelnorRun %ld kB, its Ghostscript %ld kB); Ghostscript alone "
              "%ld kB; a page's bitmap %ld kB\n",
              job.peakKb, job.topPeakKb, job.childPeakKb, gs.topPeakKb, kPageBitmapKb);
  sparlo_bench::PrintRatio("pelnorrun_108_pages_peak_memory_vs_gs_plus_4_pages",
                           double(job.peakKb) / double(gs.topPeakKb + 4 * kPageBitmapKb), 1.0);
}

}  // namespace

int main(int argc, char** argv) {
  Machine setup;
  machine = &setup;
  benchmark::Initialize(&argc, argv);
  sparlo_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* figure : {"pdfimage8", "pelnorrun10", "render300", "pelnorrun17", "render300long", "pelnorrun108"})
    if (cpuTimes.count(figure)) PrintCpu(figure);
  // A figure is reported when both of its runs ran (a filter may leave some out).
  auto ratios = [&](const char* figure, const char* anchor, const std::string& benchmark,
                    const std::string& anchorBenchmark, const char* wallName, double wallGoal,
                    const char* cpuName, double cpuGoal) {
    if (!cpuTimes.count(figure) || !cpuTimes.count(anchor)) return;
    const std::string suffix = "/min_time:3.000/real_time";
    sparlo_bench::PrintRatio(wallName, reporter.Seconds(benchmark + suffix) / reporter.Seconds(anchorBenchmark + suffix),
                             wallGoal);
    if (cpuName != nullptr) sparlo_bench::PrintRatio(cpuName, CpuPerRun(figure) / CpuPerRun(anchor), cpuGoal);
  };
  ratios("pelnorrun10", "pdfimage8", "PelnorRunTenPages", "GhostscriptImagePdf600",
         "pelnorrun_10_pages_vs_gs_pdfimage8_600dpi", 1.0, nullptr, 0);
  ratios("pelnorrun17", "render300", "PelnorRunSeventeenPages", "GhostscriptRender300",
         "pelnorrun_17_pages_vs_gs_render_300", 1.3, "pelnorrun_17_pages_cpu_vs_gs_render_300", 2.0);
  if (!longJobPairs.cpu.empty()) {
    std::printf("pairs pelnorrun108 / render300long: wall");
    for (double r : longJobPairs.wall) std::printf(" %.3f", r);
    std::printf(", cpu");
    for (double r : longJobPairs.cpu) std::printf(" %.3f", r);
    std::printf("\n");
    sparlo_bench::PrintRatio("pelnorrun_108_pages_vs_gs_render_300", Median(longJobPairs.wall), 1.1);
    sparlo_bench::PrintRatio("pelnorrun_108_pages_cpu_vs_gs_render_300", Median(longJobPairs.cpu), 1.6);
    ReportLongJobMemory();
  }
  benchmark::Shutdown();
  return 0;
}
