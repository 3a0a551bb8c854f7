// Windows command lines: any text splits without harm, and an argument list
// survives joining and splitting again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/process.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  // As a command line.
  std::vector<std::string> split = win::SplitCommandLine(text);
  // A split line joins into one that splits the same way.
  if (win::SplitCommandLine(win::JoinCommandLine(split)) != split) std::abort();

  // As an argument list, NUL-separated. A program name cannot hold a quote.
  std::vector<std::string> arguments;
  size_t start = 0;
  while (start <= text.size() && !text.empty()) {
    size_t end = text.find('\0', start);
    if (end == std::string::npos) end = text.size();
    arguments.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (!arguments.empty()) std::erase(arguments.front(), '"');
  if (win::SplitCommandLine(win::JoinCommandLine(arguments)) != arguments) std::abort();
  return 0;
}
