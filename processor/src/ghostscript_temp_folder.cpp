#include "ghostscript_temp_folder.h"

#include <atomic>
#include <cstring>
#include <filesystem>

#include "platform/errors.h"
#include "platform/file.h"
#include "platform/process.h"
#include "platform/system.h"

using namespace win;

namespace {

constexpr const char* kTempVariables[] = {"TMPDIR", "TEMP", "TMP"};

bool IsTempVariable(const char* entry) {
  for (const char* name : kTempVariables) {
    const std::size_t n = std::strlen(name);
    if (std::strncmp(entry, name, n) == 0 && entry[n] == '=') return true;
  }
  return false;
}

}  // namespace

GhostscriptTempFolder::GhostscriptTempFolder() {
  static std::atomic<unsigned> counter{0};
  char temp[MAX_PATH] = "";
  const DWORD length = GetTempPathA(sizeof temp, temp);
  if (length == 0 || length >= sizeof temp) return;
  const std::string base = std::string(temp) + "gs-" + std::to_string(GetCurrentProcessId()) + "-";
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
  for (const char* name : kTempVariables) block.append(name).append("=").append(m_path).push_back('\0');
  return block;
}
