// The processes a thread started, found through the kernel's lists of each
// thread's children (/proc/PID/task/TID/children), and their own memory
// (RssAnon and VmSwap of /proc/PID/status). Neither an address-space nor a
// data limit (setrlimit) serves: the sanitizers reserve terabytes of address
// space for their shadow, and a process bounded so could not start.
#include "platform/process_memory_limit.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/kcmp.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/small_file.h"

namespace platform {

namespace {

constexpr auto kLookEvery = std::chrono::milliseconds(100);
// More processes than a job ever starts: a look goes no further.
constexpr std::size_t kMostProcesses = 4096;
constexpr std::size_t kMostChildrenText = 64 * 1024;
constexpr std::size_t kMostStatusText = 16 * 1024;

// A file of /proc, up to `most` bytes; empty when it is gone.
std::string ReadProcFile(const std::string& path, std::size_t most) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string text = ReadAtMost(fd, most).value_or(std::string());
  ::close(fd);
  if (text.size() > most) text.resize(most);
  return text;
}

// The process ids a "children" file lists, separated by blanks.
void AddChildren(const std::string& path, std::vector<pid_t>& ids) {
  const std::string text = ReadProcFile(path, kMostChildrenText);
  const char* at = text.c_str();
  for (;;) {
    char* end = nullptr;
    const long id = std::strtol(at, &end, 10);
    if (end == at) return;
    if (id > 0) ids.push_back(static_cast<pid_t>(id));
    at = end;
  }
}

// The children of every thread of a process.
std::vector<pid_t> ChildrenOf(pid_t pid) {
  std::vector<pid_t> children;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* folder = ::opendir(tasks.c_str());
  if (folder == nullptr) return children;
  while (const dirent* entry = ::readdir(folder))
    if (entry->d_name[0] != '.') AddChildren(tasks + "/" + entry->d_name + "/children", children);
  ::closedir(folder);
  return children;
}

// A process's own memory in bytes: its anonymous pages, resident or
// swapped out.
std::uint64_t OwnMemory(pid_t pid) {
  const std::string status = ReadProcFile("/proc/" + std::to_string(pid) + "/status", kMostStatusText);
  std::uint64_t kilobytes = 0;
  for (const char* field : {"\nRssAnon:", "\nVmSwap:"}) {
    const std::size_t at = status.find(field);
    if (at != std::string::npos) kilobytes += std::strtoull(status.c_str() + at + std::strlen(field), nullptr, 10);
  }
  return kilobytes * 1024;
}

// Whether a process still runs on the memory of the process that started
// it: a child started in vfork's way, before its program runs. That memory
// is not its own. (Not knowing counts as not.)
bool RunsOnItsStartersMemory(pid_t pid, pid_t starter) {
  return ::syscall(SYS_kcmp, pid, starter, KCMP_VM, 0, 0) == 0;
}

}  // namespace

struct ProcessMemoryLimit::Watch {
  Watch(std::uint64_t limit, std::function<void()> onReached)
      : bytes(limit),
        reached(std::move(onReached)),
        starter("/proc/self/task/" + std::to_string(::gettid()) + "/children") {
    std::vector<pid_t> running;
    AddChildren(starter, running);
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
    std::vector<std::pair<pid_t, pid_t>> waiting;  // a process, and the one that started it
    AddChildren(starter, children);
    for (const pid_t child : children) waiting.emplace_back(child, ::getpid());
    std::set<pid_t> seen(before);
    while (!waiting.empty() && seen.size() < before.size() + kMostProcesses) {
      const auto [pid, parent] = waiting.back();
      waiting.pop_back();
      if (!seen.insert(pid).second) continue;
      for (const pid_t child : ChildrenOf(pid)) waiting.emplace_back(child, pid);
      // Held while it is measured, so that the kill reaches the process
      // measured, never another that took its id.
      const int process = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
      if (process < 0) continue;
      if (OwnMemory(pid) > bytes && !RunsOnItsStartersMemory(pid, parent)) {
        if (!told) {
          told = true;
          reached();
        }
        ::syscall(SYS_pidfd_send_signal, process, SIGKILL, nullptr, 0);
      }
      ::close(process);
    }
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
