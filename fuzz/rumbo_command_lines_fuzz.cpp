// The command lines of RumboUpdate and Kelt on any arguments (NUL-separated):
// each parses or refuses, "-x" is the only extract switch, and an update
// needs both paths.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "archive/kelt_command_line.h"
#include "updater/updater_command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> arguments(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0)
      arguments.emplace_back();
    else
      arguments.back() += char(data[i]);
  }
  const rumbo::KeltCommandLine kelt = rumbo::ParseKeltCommandLine(arguments);
  if (kelt.mode == rumbo::KeltCommandLine::Mode::Extract && (arguments[0] != "-x" || arguments.size() < 3))
    __builtin_trap();
  try {
    const rumbo::UpdaterCommandLine line = rumbo::ParseUpdaterCommandLine(arguments);
    if (line.mode == rumbo::UpdaterCommandLine::Mode::Update && arguments.size() < 2) __builtin_trap();
    if (!line.windowClass.empty() && line.windowClass[0] == '/') __builtin_trap();
  } catch (const std::exception&) {
  }
  return 0;
}
