// PelnorPSKill's command line: any text, split by Windows' rules, then parsed.
// A process name is never longer than the program uses.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/process.h"
#include "tools/kill_command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> arguments = win::SplitCommandLine(text);
  if (!arguments.empty()) arguments.erase(arguments.begin());  // the program
  KillCommand command = ParseKillCommandLine(arguments);
  if (command.processName.size() > kMaxProcessNameBytes) __builtin_trap();
  return 0;
}
