// PelnorRun end to end (render, thin, print to a PDF target printer), in the
// same run as Ghostscript alone on the same documents:
// - ten pages onto a 300-dpi printer against Ghostscript writing an image PDF
//   at 600 dpi (-sDEVICE=pdfimage8); goal: no slower;
// - office text over 17 and over 108 pages, and a typeset manual (light on
//   ink) over 108 pages, onto a 600-dpi printer against Ghostscript only
//   rendering them at 300 dpi (the floor: every page must be rendered once),
//   in wall time and in the CPU time of the whole process tree, job and
//   Ghostscript one right after the other in pairs;
// - what no page routine can undercut, watched: Ghostscript's pages read
//   through the processor's own reader and dropped, against Ghostscript alone;
// - each 108-page job's peak memory (the processor and its Ghostscript
//   together) against Ghostscript's own plus four pages' bitmaps.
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
#include "processor/ghostscript.h"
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

// A document printed in pairs: Ghostscript alone on it, then the job (or the
// floor), one right after the other. A machine whose pace drifts (a virtual
// one, busy neighbours) moves both sides of a pair alike, and the median of
// the pairs' ratios tells.
struct PairRatios {
  std::vector<double> wall, cpu;
};

struct Document {
  std::string name;  // in the figures: pelnorrun_<name>_vs_...
  std::string path;
  int pairs = 0;
  PairRatios job{}, floor{};
};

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
    office17 = Printed("17_pages", "seventeen.ps", sparlo_bench::OfficeText(17), 15);
    office108 = Printed("108_pages", "long.ps", sparlo_bench::OfficeText(108), 5);
    manual108 = Printed("108_typeset_pages", "manual.ps", sparlo_bench::TypesetManual(108), 5);
  }
  Document Printed(const std::string& name, const std::string& file, const std::string& text, int pairs) {
    Document document;
    document.name = name;
    document.path = testing_support::WriteFile(root / file, text);
    document.pairs = pairs;
    return document;
  }
  void PrintOn(const char* printer) {
    testing_support::SetRegistryString(HKEY_CURRENT_USER, "SOFTWARE\\Ulmer\\Sparlo", "TargetPrinterName", printer);
  }
  testing_support::TempMachineRoot root;
  std::string tenPages;
  Document office17, office108, manual108;
};

Machine* machine = nullptr;

void RemovePrinted(const std::string& folder) {
  for (const auto& printed : fs::directory_iterator(folder)) fs::remove(printed.path());
}

void PelnorRunTenPages(benchmark::State& state) {
  machine->PrintOn("Office");
  for (auto _ : state) {
    if (RunTimed("pelnorrun10", {testing_support::BinPath("PelnorRun"), machine->tenPages}) != 0) {
      state.SkipWithError("PelnorRun failed");
      break;
    }
    RemovePrinted(machine->root / "office");
  }
}

void GhostscriptImagePdf600(benchmark::State& state) {
  for (auto _ : state) {
    if (RunTimed("pdfimage8", {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfimage8", "-r600",
                               "-sOutputFile=" + (machine->root / "image.pdf"), machine->tenPages}) != 0) {
      state.SkipWithError("gs failed");
      break;
    }
  }
}

// Ghostscript rendering a document's pages at 300 dpi for nobody: the floor.
std::vector<std::string> GhostscriptRender300Argv(const std::string& document) {
  return {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=bmp256", "-r300", "-sOutputFile=/dev/null", document};
}

const char kPagesThroughReader[] = "--pages-through-reader";

// This program again, as Ghostscript's pages through the processor's reader.
std::vector<std::string> PagesThroughReaderArgv(const std::string& document) {
  return {fs::read_symlink("/proc/self/exe").string(), kPagesThroughReader, machine->root / "reader", document};
}

// Ghostscript alone on the document, then `argv`: one pair a round.
void InPairs(benchmark::State& state, const std::vector<std::string>& argv, PairRatios& ratios,
             const std::string& anchorFigure, const std::string& figure) {
  using Clock = std::chrono::steady_clock;
  const std::string& document = argv.back();
  for (auto _ : state) {
    const double gsCpu = cpuTimes[anchorFigure].cpu, jobCpu = cpuTimes[figure].cpu;
    const Clock::time_point start = Clock::now();
    if (RunTimed(anchorFigure, GhostscriptRender300Argv(document)) != 0) {
      state.SkipWithError("gs failed");
      break;
    }
    const Clock::time_point between = Clock::now();
    if (RunTimed(figure, argv) != 0) {
      state.SkipWithError((argv[0] + " failed").c_str());
      break;
    }
    const Clock::time_point end = Clock::now();
    RemovePrinted(machine->root / "office600");
    ratios.wall.push_back(std::chrono::duration<double>(end - between).count() /
                          std::chrono::duration<double>(between - start).count());
    ratios.cpu.push_back((cpuTimes[figure].cpu - jobCpu) / (cpuTimes[anchorFigure].cpu - gsCpu));
  }
}

void JobInPairs(benchmark::State& state, Document* document) {
  machine->PrintOn("Office 600");
  InPairs(state, {testing_support::BinPath("PelnorRun"), document->path}, document->job, "gs_" + document->name,
          "pelnorrun_" + document->name);
}

void FloorInPairs(benchmark::State& state, Document* document) {
  InPairs(state, PagesThroughReaderArgv(document->path), document->floor, "gs_" + document->name,
          "reader_" + document->name);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void PrintCpu(const std::string& figure) {
  const ProcessTreeTime& t = cpuTimes.at(figure);
  std::printf("cpu %-26s %.3f s a run (user %.3f, system %.3f), %ld page faults a run, peak resident %ld kB\n",
              figure.c_str(), t.cpu / t.runs, t.user / t.runs, t.system / t.runs, t.faults / t.runs, t.peakKb);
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

// A 108-page job's peak memory against Ghostscript's own peak on the same
// document plus four pages' bitmaps.
void ReportJobMemory(const Document& document) {
  machine->PrintOn("Office 600");
  TreeMemory job = RunSampled({testing_support::BinPath("PelnorRun"), document.path});
  RemovePrinted(machine->root / "office600");
  TreeMemory gs = RunSampled(GhostscriptRender300Argv(document.path));
  std::printf("memory pelnorrun_%s: job peak %ld kB (PelnorRun %ld kB, its Ghostscript %ld kB); Ghostscript alone "
              "%ld kB; a page's bitmap %ld kB\n",
              document.name.c_str(), job.peakKb, job.topPeakKb, job.childPeakKb, gs.topPeakKb, kPageBitmapKb);
  sparlo_bench::PrintRatio("pelnorrun_" + document.name + "_peak_memory_vs_gs_plus_4_pages",
                           double(job.peakKb) / double(gs.topPeakKb + 4 * kPageBitmapKb), 1.0);
}

void PrintPairs(const char* what, const std::string& name, const PairRatios& ratios) {
  std::printf("pairs %s %s / gs alone: wall", what, name.c_str());
  for (double r : ratios.wall) std::printf(" %.3f", r);
  std::printf(", cpu");
  for (double r : ratios.cpu) std::printf(" %.3f", r);
  std::printf("\n");
}

void ReportPairs(const Document& document, double wallGoal, double cpuGoal) {
  if (!document.job.cpu.empty()) {
    PrintPairs("pelnorrun", document.name, document.job);
    sparlo_bench::PrintRatio("pelnorrun_" + document.name + "_vs_gs_render_300", Median(document.job.wall), wallGoal);
    sparlo_bench::PrintRatio("pelnorrun_" + document.name + "_cpu_vs_gs_render_300", Median(document.job.cpu),
                             cpuGoal);
  }
  if (!document.floor.cpu.empty()) {
    PrintPairs("reader", document.name, document.floor);
    sparlo_bench::PrintRatio("gs_pages_through_reader_" + document.name + "_vs_gs_render_300",
                             Median(document.floor.wall), "watched");
    sparlo_bench::PrintRatio("gs_pages_through_reader_" + document.name + "_cpu_vs_gs_render_300",
                             Median(document.floor.cpu), "watched");
  }
}

// Ghostscript renders the document into the processor's reader, which drops
// every page as it comes: the job without its page routine.
int ReadPagesOnly(const std::string& dataFolder, const std::string& document) {
  fs::create_directories(dataFolder);
  CGhostscript ghostscript((dataFolder + "/").c_str(), "");
  ghostscript.GSInputFile = document;
  ghostscript.Run(nullptr, [](PageBitmap) {});
  return ghostscript.LastRunSucceeded() ? 0 : 1;
}

void RegisterBenchmarks() {
  BENCHMARK(GhostscriptImagePdf600)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
  BENCHMARK(PelnorRunTenPages)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
  for (Document* document : {&machine->office17, &machine->office108, &machine->manual108}) {
    benchmark::RegisterBenchmark(("JobInPairs/" + document->name).c_str(), JobInPairs, document)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(document->pairs);
    if (document != &machine->office17)
      benchmark::RegisterBenchmark(("FloorInPairs/" + document->name).c_str(), FloorInPairs, document)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->Iterations(document->pairs);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == kPagesThroughReader) return ReadPagesOnly(argv[2], argv[3]);
  Machine setup;
  machine = &setup;
  RegisterBenchmarks();
  benchmark::Initialize(&argc, argv);
  sparlo_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const auto& [figure, time] : cpuTimes) PrintCpu(figure);
  if (cpuTimes.count("pelnorrun10") && cpuTimes.count("pdfimage8")) {
    const std::string suffix = "/min_time:3.000/real_time";
    sparlo_bench::PrintRatio("pelnorrun_10_pages_vs_gs_pdfimage8_600dpi",
                             reporter.Seconds("PelnorRunTenPages" + suffix) /
                                 reporter.Seconds("GhostscriptImagePdf600" + suffix),
                             1.0);
  }
  ReportPairs(setup.office17, 1.3, 2.0);
  ReportPairs(setup.office108, 1.1, 1.6);
  ReportPairs(setup.manual108, 1.1, 1.6);
  if (!setup.office108.job.cpu.empty()) ReportJobMemory(setup.office108);
  if (!setup.manual108.job.cpu.empty()) ReportJobMemory(setup.manual108);
  benchmark::Shutdown();
  return 0;
}
