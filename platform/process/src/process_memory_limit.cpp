// The processes a thread started, looked at ten times a second
// (process_memory_look.h). Neither an address-space nor a data limit
// (setrlimit) serves: the sanitizers reserve terabytes of address space for
// their shadow, and a process bounded so could not start.
#include "platform/process_memory_limit.h"

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "process_memory_look.h"

namespace platform {

namespace {

constexpr auto kLookEvery = std::chrono::milliseconds(100);

}  // namespace

struct ProcessMemoryLimit::Watch {
  Watch(std::uint64_t limit, std::function<void()> onReached)
      : bytes(limit),
        reached(std::move(onReached)),
        starter("/proc/self/task/" + std::to_string(::gettid()) + "/children") {
    std::vector<pid_t> running;
    memory_look::AddChildren(starter, running);
    before.insert(running.begin(), running.end());
  }

  void Run() {
    std::unique_lock lock(mutex);
    while (!stopping) {
      lock.unlock();
      try {
        LookOnce();
      } catch (...) {
        // no memory for a look: the next one tries again
      }
      lock.lock();
      stopped.wait_for(lock, kLookEvery, [this] { return stopping; });
    }
  }

  void LookOnce() {
    std::vector<pid_t> children;
    memory_look::AddChildren(starter, children);
    memory_look::LookAtProcesses(starter, children, before, bytes, [this] {
      if (!told) {
        told = true;
        reached();
      }
    });
  }

  const std::uint64_t bytes;
  const std::function<void()> reached;
  const std::string starter;  // the list of the starting thread's children
  std::set<pid_t> before;     // its children when the limit began: not bounded
  bool told = false;
  std::mutex mutex;
  std::condition_variable stopped;
  bool stopping = false;
  std::thread watcher;
};

ProcessMemoryLimit::ProcessMemoryLimit(std::uint64_t bytes, std::function<void()> reached)
    : watch_(std::make_unique<Watch>(bytes, std::move(reached))) {
  watch_->watcher = std::thread([watch = watch_.get()] { watch->Run(); });
}

ProcessMemoryLimit::~ProcessMemoryLimit() {
  {
    std::lock_guard lock(watch_->mutex);
    watch_->stopping = true;
  }
  watch_->stopped.notify_all();
  watch_->watcher.join();
}

}  // namespace platform
