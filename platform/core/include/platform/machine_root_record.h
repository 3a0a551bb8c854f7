// The record of a machine root: a small file that names one machine root as
// an absolute path, optionally ended by a line end. The system's record
// (/etc/tovik-sparlo/machine-root) names the machine root of an installation
// for every user of the computer; the CUPS backend keeps one beside it.
// Header-only, so that the backend, which links nothing of ours, reads it the
// same way.
#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/regular_file.h"
#include "platform/small_file.h"

namespace platform {

// The system's record: the machine root of the installation for every user.
constexpr const char* kSystemMachineRootRecord = "/etc/tovik-sparlo/machine-root";

// The longest record read; a longer file names no machine root.
constexpr std::size_t kMostMachineRootRecordBytes = 4096;

// The machine root a record's text names, or nullopt when it names none (empty,
// relative, too long, more than one line, a NUL, or "/" alone).
inline std::optional<std::string> ParseMachineRootRecord(std::string_view text) {
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  if (text.empty() || text.size() >= kMostMachineRootRecordBytes || text[0] != '/') return std::nullopt;
  if (text.find_first_of(std::string_view("\n\r\0", 3)) != std::string_view::npos) return std::nullopt;
  std::string root(text);
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  if (root == "/") return std::nullopt;
  return root;
}

// Reads a record file. The root it names, else nullopt with the reason in
// `why`; `missing` tells that there is no such file. A record may lie in a
// user's own folder, read by root or by a print job: whatever stands at its
// name (a FIFO, a device, a folder, a link) is refused at once, never waited on.
inline std::optional<std::string> ReadMachineRootRecordFile(const std::string& path, std::string& why, bool& missing) {
  missing = false;
  const int fd = OpenRegularFile(path.c_str(), O_RDONLY | O_NOFOLLOW);
  if (fd < 0) {
    missing = errno == ENOENT || errno == ENOTDIR;
    why = errno == kNotRegularFile || errno == ELOOP ? path + " is not a regular file"
                                                     : "cannot read " + path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  const std::optional<std::string> text = ReadAtMost(fd, kMostMachineRootRecordBytes);
  if (!text) why = "cannot read " + path + ": " + std::strerror(errno);
  ::close(fd);
  if (!text) return std::nullopt;
  auto root = ParseMachineRootRecord(*text);
  if (!root) why = path + " names no machine root (one absolute path is expected)";
  return root;
}

}  // namespace platform
