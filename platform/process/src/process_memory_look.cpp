// The processes of a thread and their own memory through /proc: the
// kernel's lists of each thread's children (/proc/PID/task/TID/children)
// and each process's RssAnon and VmSwap (/proc/PID/status), read through
// the process's /proc folder held open.
#include "process_memory_look.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/kcmp.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/small_file.h"

namespace platform::memory_look {

namespace {

// More processes than a job ever starts: a look goes no further.
constexpr std::size_t kMostProcesses = 4096;
constexpr std::size_t kMostChildrenText = 64 * 1024;
constexpr std::size_t kMostStatusText = 16 * 1024;

// The file `name` in the folder `folder` (AT_FDCWD: `name` is a path), up
// to `most` bytes; nullopt when it cannot be read (its process has ended).
std::optional<std::string> ReadIn(int folder, const std::string& name, std::size_t most) {
  const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> text = ReadAtMost(fd, most);
  ::close(fd);
  if (text && text->size() > most) text->resize(most);
  return text;
}

// The process ids a "children" text lists, separated by blanks.
void AddIds(const std::string& text, std::vector<pid_t>& ids) {
  const char* at = text.c_str();
  for (;;) {
    char* end = nullptr;
    const long id = std::strtol(at, &end, 10);
    if (end == at) return;
    if (id > 0) ids.push_back(static_cast<pid_t>(id));
    at = end;
  }
}

// A process held by its /proc folder and its process descriptor.
struct HeldProcess {
  pid_t pid = 0;
  int folder = -1;
  int descriptor = -1;
};

void Release(HeldProcess& p) {
  for (int fd : {p.folder, p.descriptor})
    if (fd >= 0) ::close(fd);
  p.folder = p.descriptor = -1;
}

// Holds the process that has the id `pid` now; false when none has.
bool Hold(pid_t pid, HeldProcess& p) {
  p.pid = pid;
  p.folder = ::open(("/proc/" + std::to_string(pid)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (p.folder >= 0) p.descriptor = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  return p.folder >= 0 && p.descriptor >= 0;
}

// Whether the held process has not ended: its folder still reads. A process
// that lives now lived all the while since it was held, so its id was its
// own all that while (and the descriptor, opened meanwhile, is its too).
bool StillThere(const HeldProcess& p) { return ReadIn(p.folder, "stat", 4096).has_value(); }

// The children of every thread of a held process (none once it has ended).
std::vector<pid_t> ChildrenOf(const HeldProcess& p) {
  std::vector<pid_t> children;
  const int tasks = ::openat(p.folder, "task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (tasks < 0) return children;
  DIR* folder = ::fdopendir(tasks);
  if (folder == nullptr) {
    ::close(tasks);
    return children;
  }
  while (const dirent* entry = ::readdir(folder))
    if (entry->d_name[0] != '.')
      if (auto text = ReadIn(::dirfd(folder), std::string(entry->d_name) + "/children", kMostChildrenText))
        AddIds(*text, children);
  ::closedir(folder);
  return children;
}

// A held process's own memory in bytes: its anonymous pages, resident or
// swapped out.
std::uint64_t OwnMemory(const HeldProcess& p) {
  const std::string status = ReadIn(p.folder, "status", kMostStatusText).value_or(std::string());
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

void AddChildren(const std::string& path, std::vector<pid_t>& ids) {
  if (auto text = ReadIn(AT_FDCWD, path, kMostChildrenText)) AddIds(*text, ids);
}

void LookAtProcesses(const std::string& starterChildren, const std::vector<pid_t>& listed,
                     const std::set<pid_t>& skip, std::uint64_t bytes, const std::function<void()>& over) {
  constexpr std::size_t kStarter = SIZE_MAX;
  std::vector<HeldProcess> held;  // parents stay held while their children are taken
  std::vector<std::pair<pid_t, std::size_t>> waiting;  // an id, and the held parent that listed it
  for (const pid_t pid : listed) waiting.emplace_back(pid, kStarter);
  std::set<pid_t> seen(skip);
  while (!waiting.empty() && seen.size() < skip.size() + kMostProcesses) {
    const auto [pid, parent] = waiting.back();
    waiting.pop_back();
    if (!seen.insert(pid).second) continue;
    HeldProcess process;
    if (!Hold(pid, process)) {
      Release(process);
      continue;
    }
    // The parent's list, read now that the process is held, still names
    // it, and it still lives: the child listed is the process held.
    std::vector<pid_t> children;
    if (parent == kStarter)
      AddChildren(starterChildren, children);
    else
      children = ChildrenOf(held[parent]);
    if (std::find(children.begin(), children.end(), pid) == children.end() || !StillThere(process)) {
      Release(process);
      continue;
    }
    held.push_back(process);
    for (const pid_t child : ChildrenOf(process)) waiting.emplace_back(child, held.size() - 1);
    const pid_t parentId = parent == kStarter ? ::getpid() : held[parent].pid;
    // Asked before its memory is read: a child that shares its starter's
    // memory shows the starter's until its program runs, and never again
    // once it has.
    if (!RunsOnItsStartersMemory(pid, parentId) && OwnMemory(process) > bytes) {
      over();
      ::syscall(SYS_pidfd_send_signal, process.descriptor, SIGKILL, nullptr, 0);
    }
  }
  for (HeldProcess& process : held) Release(process);
}

}  // namespace platform::memory_look
