// What a CUPS scheduler's configuration says of the two folders the queue's
// installation works in: its backend folder (ServerBin's "backend") and its
// cache folder (CacheDir), read from the cups-files.conf the scheduler reads:
// the one its command line names (-s), else the one beside the cupsd.conf it
// names (-c, or -C as a scheduler that made itself a daemon is started
// again), else the system's. Header-only, so that its fuzz target reads
// them the same way.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace setup {

// The system scheduler's own defaults (Debian's).
constexpr const char* kSystemCupsFilesConf = "/etc/cups/cups-files.conf";
constexpr const char* kSystemServerBin = "/usr/lib/cups";
constexpr const char* kSystemCacheFolder = "/var/cache/cups";

// The longest cups-files.conf read; a longer file names no folders.
constexpr std::size_t kMostCupsFilesConfBytes = 1 << 20;

struct SchedulerFolders {
  std::string serverBin = kSystemServerBin;
  std::string cache = kSystemCacheFolder;
  std::string Backends() const { return serverBin + "/backend"; }
};

namespace scheduler_config_detail {

inline bool AbsolutePath(std::string_view path) {
  return !path.empty() && path[0] == '/' && path.find('\0') == std::string_view::npos;
}

inline bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

inline std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace scheduler_config_detail

// The cups-files.conf that a scheduler started with `argv` reads; nullopt
// when its command line names a relative path (not to be read from here).
inline std::optional<std::string> CupsFilesConfOf(const std::vector<std::string>& argv) {
  using scheduler_config_detail::AbsolutePath;
  std::optional<std::string> conf, files;
  for (std::size_t i = 1; i + 1 < argv.size(); ++i) {
    if (argv[i] == "-c" || argv[i] == "-C")
      conf = argv[++i];
    else if (argv[i] == "-s")
      files = argv[++i];
  }
  if (files) return AbsolutePath(*files) ? files : std::nullopt;
  if (!conf) return std::string(kSystemCupsFilesConf);
  if (!AbsolutePath(*conf)) return std::nullopt;
  return conf->substr(0, conf->find_last_of('/') + 1) + "cups-files.conf";
}

// The folders a cups-files.conf `text` gives (the last line of a directive
// counts; a comment runs from an unescaped "#" to the line's end); nullopt
// when it names one that is no absolute path.
inline std::optional<SchedulerFolders> FoldersOf(std::string_view text) {
  using namespace scheduler_config_detail;
  SchedulerFolders folders;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    std::string kept;
    for (std::size_t i = 0; i < line.size() && line[i] != '#'; ++i) {
      if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '#') ++i;
      kept += line[i];
    }
    const std::string_view directive = Trimmed(kept);
    const std::size_t blank = directive.find_first_of(" \t");
    if (blank == std::string_view::npos) continue;
    const std::string_view name = directive.substr(0, blank), value = Trimmed(directive.substr(blank));
    std::string* folder = SameName(name, "ServerBin") ? &folders.serverBin
                          : SameName(name, "CacheDir") ? &folders.cache
                                                       : nullptr;
    if (folder == nullptr) continue;
    if (!AbsolutePath(value)) return std::nullopt;
    *folder = std::string(value);
  }
  return folders;
}

}  // namespace setup
