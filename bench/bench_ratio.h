// Each benchmark figure is reported beside its anchor from the same run:
// a program runs its benchmarks through RatioReporter, then prints one line
// per figure, "RATIO <name> <value> goal <goal>".
#pragma once
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace sparlo_bench {

// The usual console output; keeps each benchmark's real time per iteration.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0)
        seconds_[run.benchmark_name()] = run.real_accumulated_time / double(run.iterations);
    }
  }
  // Seconds per iteration of the benchmark of that name.
  double Seconds(const std::string& name) const {
    const auto it = seconds_.find(name);
    if (it == seconds_.end()) throw std::runtime_error("benchmark did not run: " + name);
    return it->second;
  }

 private:
  std::map<std::string, double> seconds_;
};

inline void PrintRatio(const std::string& name, double value, double goal) {
  std::printf("RATIO %s %.3f goal %g\n", name.c_str(), value, goal);
}
// A figure that is measured and watched but has no goal yet.
inline void PrintRatio(const std::string& name, double value, const char* goal) {
  std::printf("RATIO %s %.3f goal %s\n", name.c_str(), value, goal);
}

}  // namespace sparlo_bench
