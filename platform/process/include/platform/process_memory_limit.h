// A bound on the memory of the processes a thread starts, as a Windows job
// object's process-memory limit bounds the processes assigned to it.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

// While it stands, each process that the thread which made it starts, and
// each process those start in turn, may hold at most `bytes` of memory of
// its own (resident or swapped out; the files and libraries it maps do not
// count, nor does address space it only reserves). A process over the limit
// is killed. The processes are looked at ten times a second: one that grows
// faster than that can pass the limit by what it takes in a tenth of a
// second. A process that leaves its parent (a daemon) is no longer bounded.
class ProcessMemoryLimit {
 public:
  // `reached` runs on a thread of the limit's own, once, before the first
  // process over the limit is killed; it must not throw.
  ProcessMemoryLimit(std::uint64_t bytes, std::function<void()> reached);
  // Stops watching; the processes run on unbounded.
  ~ProcessMemoryLimit();
  ProcessMemoryLimit(const ProcessMemoryLimit&) = delete;
  ProcessMemoryLimit& operator=(const ProcessMemoryLimit&) = delete;

 private:
  struct Watch;
  std::unique_ptr<Watch> watch_;
};

}  // namespace platform
