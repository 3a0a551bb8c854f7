// Each benchmark figure is reported beside its anchor from the same run:
// a program runs its benchmarks through RatioReporter, then prints one line
// per figure, "RATIO <name> <value> goal <goal>".
#pragma once
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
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

// Seconds of our side and of its anchor in the pair whose ratio is the
// median of `pairs`, each pair timed one side right after the other (a
// machine whose pace drifts moves both alike); `before` runs untimed ahead
// of each pair.
struct PairSeconds {
  double ours = 0, anchor = 0;
};
inline PairSeconds MedianPair(int pairs, const std::function<void()>& before, const std::function<void()>& ours,
                              const std::function<void()>& anchor) {
  using Clock = std::chrono::steady_clock;
  auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
  std::vector<PairSeconds> times;
  for (int k = 0; k < pairs; ++k) {
    before();
    const auto t0 = Clock::now();
    ours();
    const auto t1 = Clock::now();
    anchor();
    times.push_back({seconds(t1 - t0), seconds(Clock::now() - t1)});
  }
  std::sort(times.begin(), times.end(), [](auto& a, auto& b) { return a.ours / a.anchor < b.ours / b.anchor; });
  return times.at(times.size() / 2);
}

}  // namespace sparlo_bench
