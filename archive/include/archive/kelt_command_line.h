// The archive tool's command line: "<folder> <archive>" packs, "-x <folder>
// <archive>" unpacks ("-x" exactly: "-X" is taken as a folder and packs).
// A path argument may be enclosed in double quotes, which are removed.
#pragma once
#include <string>
#include <vector>

namespace rumbo {

struct KeltCommandLine {
  enum class Mode { Usage, Pack, Extract };
  Mode mode = Mode::Usage;
  std::string folder;
  std::string archive;
};

// `arguments` without the program name.
KeltCommandLine ParseKeltCommandLine(const std::vector<std::string>& arguments);

inline constexpr const char* kKeltUsageText =
    "Invalid parameter.\r\rUsage: kelt [-x] <Directory name> <Archive file name>\r\rx:     Extract";

// Exit codes of the tool.
inline constexpr int kKeltDone = 0;
inline constexpr int kKeltUsage = 1;
inline constexpr int kKeltFailed = 2;
inline constexpr int kKeltAborted = 3;

}  // namespace rumbo
