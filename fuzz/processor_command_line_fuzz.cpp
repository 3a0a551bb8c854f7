// The processor's command line: any text, split by Windows' rules, then parsed.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/process.h"
#include "processor/processor_command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  auto arguments = win::SplitCommandLine(text);
  try {
    ParseProcessorCommandLine(arguments);
  } catch (const std::invalid_argument&) {
  }
  return 0;
}
