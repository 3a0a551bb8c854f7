#include "path_text.h"

#include <vector>

#include "platform/process.h"
#include "platform/system.h"

void AppendSeparatorToFullPath(std::string& path) {
  // The full-path test of a drive letter and colon on Windows is a leading
  // separator here.
  if (!path.empty() && path.front() == kPathSeparator && path.back() != kPathSeparator) path += kPathSeparator;
}

std::string ShortPathOf(const std::string& path) {
  if (path.empty()) return path;
  std::vector<char> buffer(path.size() + win::MAX_PATH + 1);
  win::DWORD length = win::GetShortPathNameA(path.c_str(), buffer.data(), static_cast<win::DWORD>(buffer.size()));
  if (length == 0 || length >= buffer.size()) return path;
  return std::string(buffer.data(), length);
}

std::string QuoteCommandLineArgument(const std::string& text) {
  // The platform quotes every argument after the program name by the rules
  // it splits with; the program name here is only a placeholder.
  std::string line = win::JoinCommandLine({"x", text});
  return line.substr(2);
}
