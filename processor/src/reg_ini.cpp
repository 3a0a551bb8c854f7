/*
 * Reads the registration path from an INI-style text and splits it into group and application
 * names. The scan tracks whether it is inside the [Registration] section and returns the first
 * Path= value there. It gives up at the first line longer than kRegIniMaxLineLength.
 */
#include "processor/reg_ini.h"

#include "path_text.h"

std::optional<std::string> FindRegistrationPath(std::string_view text) {
  bool inRegistration = false;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    start = end == std::string_view::npos ? text.size() : end + 1;
    // Both CRLF and LF line ends work.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() > kRegIniMaxLineLength) break;
    // Any other section header leaves the section.
    if (line.starts_with("[")) {
      inRegistration = line.starts_with("[Registration]");
    } else if (inRegistration && line.starts_with("Path=")) {
      // The value is returned untrimmed, spaces and all.
      return std::string(line.substr(5));
    }
  }
  return std::nullopt;
}

namespace {

// A name becomes a folder name and a file name: it must be one.
bool IsUsableName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find(kPathSeparator) == std::string::npos;
}

}  // namespace

bool SplitRegistrationPath(std::string path, std::string& groupName, std::string& appName) {
  // Example: "C:\Apps\Group\Tool\" gives group "Group" and app "Tool"; a path with fewer than two
  // backslashes fails.
  if (!path.empty() && path.back() == '\\') path.pop_back();
  size_t last = path.rfind('\\');
  if (last == std::string::npos) return false;
  std::string name = path.substr(last + 1);
  path.erase(last);
  size_t previous = path.rfind('\\');
  if (previous == std::string::npos) return false;
  std::string group = path.substr(previous + 1);
  if (!IsUsableName(group) || !IsUsableName(name)) return false;
  // The outputs are set only on success.
  groupName = group;
  appName = name;
  return true;
}
