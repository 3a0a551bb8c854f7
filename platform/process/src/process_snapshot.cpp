// Toolhelp process snapshots, read from /proc.
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "kernel_object.h"
#include "machine_root_rule.h"
#include "platform/machine_root.h"
#include "platform/errors.h"
#include "platform/process.h"

namespace win {
namespace {

struct SnapshotObject : KernelObject {
  std::vector<PROCESSENTRY32> entries;
  size_t next = 0;
};

std::string ReadSmallFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text(4096, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  return text;
}

std::string BaseName(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The executable's file name: from the exe link when we may read it, else
// from argv[0], else the kernel's short command name.
std::string ExecutableName(const std::string& folder) {
  char target[PATH_MAX];
  ssize_t length = readlink((folder + "/exe").c_str(), target, sizeof target);
  if (length > 0) {
    std::string path(target, static_cast<size_t>(length));
    const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() && path.ends_with(deleted)) path.resize(path.size() - deleted.size());
    return BaseName(path);
  }
  std::string commandLine = ReadSmallFile(folder + "/cmdline");
  if (!commandLine.empty() && commandLine.front() != '\0') return BaseName(commandLine.substr(0, commandLine.find('\0')));
  std::string name = ReadSmallFile(folder + "/comm");
  if (!name.empty() && name.back() == '\n') name.pop_back();
  return name;
}

// /proc/<pid>/stat: "pid (comm) state ppid ...", the command name may hold
// blanks and parentheses, so the fields are counted from its last ')'.
bool ReadStat(const std::string& folder, DWORD& parent, DWORD& threads) {
  std::string stat = ReadSmallFile(folder + "/stat");
  auto close = stat.rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream fields(stat.substr(close + 1));
  std::string field;
  // state(3) ppid(4) ... num_threads(20)
  for (int index = 3; index <= 20 && fields >> field; ++index) {
    if (index == 4) parent = static_cast<DWORD>(std::strtoul(field.c_str(), nullptr, 10));
    if (index == 20) threads = static_cast<DWORD>(std::strtoul(field.c_str(), nullptr, 10));
  }
  return static_cast<bool>(fields);
}

// The machine root a process was started in, from its environment; empty
// when that cannot be read (another user's process).
std::string MachineRootOf(const std::string& folder) {
  std::ifstream in(folder + "/environ", std::ios::binary);
  if (!in) return {};
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (all.empty()) return {};
  std::string sparloRoot, systemRecord, xdgDataHome, home;
  bool seen[4] = {};
  for (std::size_t start = 0; start < all.size();) {
    std::size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    const std::string_view entry(all.data() + start, end - start);
    auto take = [&](std::string_view name, std::string& value, bool& was) {
      if (entry.size() > name.size() && entry.substr(0, name.size()) == name && entry[name.size()] == '=') {
        value = std::string(entry.substr(name.size() + 1));
        was = true;
      }
    };
    take("SPARLO_ROOT", sparloRoot, seen[0]);
    take("XDG_DATA_HOME", xdgDataHome, seen[1]);
    take("HOME", home, seen[2]);
    take("SPARLO_SYSTEM_RECORD", systemRecord, seen[3]);
    start = end + 1;
  }
  try {
    return platform::MachineRootFrom(seen[0] ? sparloRoot.c_str() : nullptr, seen[3] ? systemRecord.c_str() : nullptr,
                                     seen[1] ? xdgDataHome.c_str() : nullptr, seen[2] ? home.c_str() : nullptr);
  } catch (const std::runtime_error&) {
    return {};  // its record names no machine root: it belongs to none
  }
}

// Only the processes of this machine root belong to the emulated machine:
// a snapshot never shows (and so a stopper never ends) another root's.
std::vector<PROCESSENTRY32> ReadProcesses() {
  std::vector<PROCESSENTRY32> entries;
  const std::string ownRoot = platform::MachineRoot();
  const DWORD self = static_cast<DWORD>(getpid());
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return entries;
  while (dirent* item = readdir(proc)) {
    const char* name = item->d_name;
    if (!std::all_of(name, name + std::strlen(name), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
      continue;
    const std::string folder = std::string("/proc/") + name;
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    entry.th32ProcessID = static_cast<DWORD>(std::strtoul(name, nullptr, 10));
    entry.pcPriClassBase = 8;  // normal priority
    if (entry.th32ProcessID != self && MachineRootOf(folder) != ownRoot) continue;
    if (!ReadStat(folder, entry.th32ParentProcessID, entry.cntThreads)) continue;  // gone meanwhile
    std::string exe = ExecutableName(folder);
    std::strncpy(entry.szExeFile, exe.c_str(), MAX_PATH - 1);
    entries.push_back(entry);
  }
  closedir(proc);
  std::sort(entries.begin(), entries.end(),
            [](const PROCESSENTRY32& a, const PROCESSENTRY32& b) { return a.th32ProcessID < b.th32ProcessID; });
  return entries;
}

SnapshotObject* AsSnapshot(HANDLE h) {
  auto* snapshot = IsRealHandle(h) ? dynamic_cast<SnapshotObject*>(h) : nullptr;
  if (snapshot == nullptr) SetLastError(ERROR_INVALID_HANDLE);
  return snapshot;
}

BOOL NextEntry(HANDLE h, PROCESSENTRY32* entry, bool first) {
  SnapshotObject* snapshot = AsSnapshot(h);
  if (snapshot == nullptr) return FALSE;
  if (entry == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (first) snapshot->next = 0;
  if (snapshot->next >= snapshot->entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  *entry = snapshot->entries[snapshot->next++];
  return TRUE;
}

}  // namespace

HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD) {
  if (!(flags & TH32CS_SNAPPROCESS)) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return INVALID_HANDLE_VALUE;
  }
  try {
    auto snapshot = std::make_unique<SnapshotObject>();
    snapshot->entries = ReadProcesses();
    return snapshot.release();
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return INVALID_HANDLE_VALUE;
  }
}

BOOL Process32First(HANDLE snapshot, PROCESSENTRY32* entry) { return NextEntry(snapshot, entry, true); }
BOOL Process32Next(HANDLE snapshot, PROCESSENTRY32* entry) { return NextEntry(snapshot, entry, false); }

}  // namespace win
