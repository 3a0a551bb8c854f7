// PelnorPrint's command line: any text, split by Windows' rules, then parsed.
// A bitmap action always carries a positive resolution.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/process.h"
#include "tools/print_command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> arguments = win::SplitCommandLine(text);
  if (!arguments.empty()) arguments.erase(arguments.begin());  // the program
  PrintCommand command = ParsePrintCommandLine(arguments);
  if (command.action == PrintCommand::kBitmapFile && command.resolution <= 0) __builtin_trap();
  return 0;
}
