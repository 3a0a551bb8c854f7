/*
 * Gives each Ghostscript run a scratch folder of its own under the user's temp path and points the
 * child's temp variables at it. The constructor first sweeps away folders named gs-<pid>-<n> whose
 * process no longer runs. It then creates a new folder from the current process id and a counter
 * shared by the whole process. The destructor deletes the folder with its contents, and
 * Environment builds a copy of the current environment in which TMPDIR, TEMP and TMP name that
 * folder.
 */
#include "ghostscript_temp_folder.h"

#include <atomic>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/errors.h"
#include "platform/file.h"
#include "platform/handle.h"
#include "platform/process.h"
#include "platform/system.h"

using namespace win;

namespace {

constexpr const char* kTempVariables[] = {"TMPDIR", "TEMP", "TMP"};

bool IsTempVariable(const char* entry) {
  for (const char* name : kTempVariables) {
    const std::size_t n = std::strlen(name);
    // The whole name must be followed by '=', so an entry such as TEMPDIR=x is not taken for TEMP.
    if (std::strncmp(entry, name, n) == 0 && entry[n] == '=') return true;
  }
  return false;
}

// The process whose folder `name` ("gs-<pid>-<n>") is, or 0 for any other name.
DWORD FolderProcess(const std::string& name) {
  if (name.rfind("gs-", 0) != 0) return 0;
  std::size_t dash = name.find('-', 3);
  // Rejects an empty pid, a pid of more than nine digits (so stoul always fits a DWORD) and a
  // missing counter: gs-1234-7 gives 1234, while gs--7 and gs-1234- give 0.
  if (dash == std::string::npos || dash == 3 || dash - 3 > 9 || dash + 1 == name.size()) return 0;
  // Every character except the one dash after the pid must be a digit, so gs-12-3-4 is rejected at
  // its third dash.
  for (std::size_t i = 3; i < name.size(); ++i)
    if (i != dash && (name[i] < '0' || name[i] > '9')) return 0;
  return static_cast<DWORD>(std::stoul(name.substr(3, dash - 3)));
}

// A killed run could not remove its folder: the folders of processes that no
// longer run on this machine go before a new one is made.
void RemoveAbandonedFolders(const std::string& temp) {
  std::error_code error;
  std::vector<std::pair<std::filesystem::path, DWORD>> candidates;
  for (const auto& folder : std::filesystem::directory_iterator(temp, error)) {
    const DWORD process = FolderProcess(folder.path().filename().string());
    // Folders of this very process are never candidates, even when an earlier instance left them.
    if (process != 0 && process != GetCurrentProcessId()) candidates.emplace_back(folder.path(), process);
  }
  // Listing the processes is the costly part: only when a folder may be left.
  if (candidates.empty()) return;
  // Seeded with this process so that it counts as running even if the snapshot missed it.
  std::set<DWORD> running{GetCurrentProcessId()};
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  // Without a process list no folder is removed, since none can be proven abandoned.
  if (snapshot == INVALID_HANDLE_VALUE) return;
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
    running.insert(entry.th32ProcessID);
  CloseHandle(snapshot);
  for (const auto& [path, process] : candidates) {
    // symlink_status does not follow links, so a link that only looks like a folder is left alone.
    const auto status = std::filesystem::symlink_status(path, error);
    if (!running.count(process) && std::filesystem::is_directory(status))
      std::filesystem::remove_all(path, error);
  }
}

}  // namespace

GhostscriptTempFolder::GhostscriptTempFolder() {
  static std::atomic<unsigned> counter{0};
  char temp[MAX_PATH] = "";
  const DWORD length = GetTempPathA(sizeof temp, temp);
  // A zero length is failure and a length of at least the buffer size means the path did not fit;
  // in both cases m_path stays empty.
  if (length == 0 || length >= sizeof temp) return;
  RemoveAbandonedFolders(temp);
  const std::string base = std::string(temp) + "gs-" + std::to_string(GetCurrentProcessId()) + "-";
  // The counter is shared by every instance, and up to 100 names are tried; any error other than
  // an existing folder ends the attempt.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string path = base + std::to_string(counter++);
    if (CreateDirectoryA(path.c_str(), nullptr)) {
      m_path = path;
      return;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) return;
  }
}

GhostscriptTempFolder::~GhostscriptTempFolder() {
  // remove_all never follows a link the job may have left.
  std::error_code ignored;
  if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
}

std::string GhostscriptTempFolder::Environment() const {
  std::string block;
  if (LPSTR current = GetEnvironmentStringsA()) {
    for (const char* entry = current; *entry != '\0'; entry += std::strlen(entry) + 1)
      if (!IsTempVariable(entry)) block.append(entry).push_back('\0');
    FreeEnvironmentStringsA(current);
  }
  // When m_path is empty the three variables are still added, with empty values.
  for (const char* name : kTempVariables) block.append(name).append("=").append(m_path).push_back('\0');
  return block;
}
