/*
 * Mirrors the string values of the machine's Run key into desktop entries in the autostart folder,
 * so their commands start at log-in. MirrorRunKeyToAutostart reads every value and writes one
 * entry for each. The entry's file name is a prefix hashed from the machine root plus the value
 * name with odd characters replaced. It then deletes every file with that prefix that it did not
 * just write, so removed values lose their entries. It swallows every error.
 */
#include "session_autostart.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>

#include "platform/desktop_entry.h"
#include "platform/errors.h"
#include "platform/machine_root.h"
#include "platform/process.h"
#include "platform/registry.h"

namespace platform {
namespace {

// The entries of one machine root share a prefix, so that another root's
// (a test's, a demo's) are left alone: "tovik-sparlo-<root tag>-".
std::string EntryPrefix() {
  // FNV-1a over the root path's bytes, printed as eight hex digits, so each machine root gets its
  // own stable tag.
  std::uint32_t hash = 2166136261u;  // FNV-1a of the machine root
  for (unsigned char c : MachineRoot()) hash = (hash ^ c) * 16777619u;
  char tag[16];
  std::snprintf(tag, sizeof tag, "%08x", hash);
  return std::string("tovik-sparlo-") + tag + "-";
}

// A file name keeps letters, digits, "-", "_" and ".".
std::string FileNamePart(const std::string& name) {
  std::string out;
  for (char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '_' || c == '.';
    // Every other byte becomes "_", so two value names that differ only there share one file, and
    // the last one written wins.
    out += plain ? c : '_';
  }
  return out;
}

struct RunValue {
  std::string name, commandLine;
};

std::vector<RunValue> RunValues() {
  std::vector<RunValue> values;
  win::HKEY key = nullptr;
  if (win::RegOpenKeyExA(win::HKEY_LOCAL_MACHINE, kRunKeyPath, 0, win::KEY_READ, &key) != win::ERROR_SUCCESS)
    return values;
  for (win::DWORD index = 0;; ++index) {
    char name[256];
    win::DWORD nameLength = sizeof name;
    char data[4096];
    // One byte is held back so that data[size] = '\0' always lands inside the buffer, even when
    // the stored string has no terminator of its own.
    win::DWORD size = sizeof data - 1, type = 0;
    const win::LONG status = win::RegEnumValueA(key, index, name, &nameLength, nullptr, &type,
                                                reinterpret_cast<win::BYTE*>(data), &size);
    if (status == win::ERROR_NO_MORE_ITEMS) break;
    // Values that fail to read (such as ones too big for these buffers) and values of other types
    // are skipped, and enumeration goes on with the next index.
    if (status != win::ERROR_SUCCESS || (type != win::REG_SZ && type != win::REG_EXPAND_SZ)) continue;
    data[size] = '\0';
    values.push_back({name, data});
  }
  win::RegCloseKey(key);
  return values;
}

// The command of a Run value, started in this machine root.
DesktopEntry EntryFor(const RunValue& value) {
  DesktopEntry entry;
  entry.name = value.name;
  const std::vector<std::string> command = win::SplitCommandLine(value.commandLine);
  if (command.empty()) return entry;  // nothing to start
  // The env prefix is added only when SPARLO_ROOT is set, so the started program sees the same
  // machine root as this process.
  if (const char* root = std::getenv("SPARLO_ROOT"); root && *root)
    entry.exec = {"env", std::string("SPARLO_ROOT=") + MachineRoot()};
  entry.exec.insert(entry.exec.end(), command.begin(), command.end());
  entry.tryExec = command.front();
  return entry;
}

}  // namespace

std::string AutostartEntryPath(const std::string& valueName) {
  return AutostartFolder() + "/" + EntryPrefix() + FileNamePart(valueName) + ".desktop";
}

void MirrorRunKeyToAutostart() noexcept {
  try {
    // With no folder, nothing is written and nothing is removed.
    if (AutostartFolder().empty()) return;  // a machine root of its own writes no log-in entries
    std::set<std::string> kept;
    for (const RunValue& value : RunValues()) {
      const std::string path = AutostartEntryPath(value.name);
      const DesktopEntry entry = EntryFor(value);
      // An entry with no command, or one that fails to write, is not kept, so any older file for
      // it is deleted below.
      if (!entry.exec.empty() && WriteDesktopEntry(path, entry)) kept.insert(path);
    }
    const std::string folder = AutostartFolder(), prefix = EntryPrefix();
    if (DIR* dir = opendir(folder.c_str())) {
      while (const dirent* item = readdir(dir)) {
        const std::string name = item->d_name;
        const std::string path = folder + "/" + name;
        // rfind(prefix, 0) == 0 tests whether the name starts with the prefix. Other roots'
        // entries, unrelated files, "." and ".." are left alone.
        if (name.rfind(prefix, 0) == 0 && !kept.count(path)) unlink(path.c_str());
      }
      closedir(dir);
    }
  } catch (...) {
  }
}

}  // namespace platform
