// The computer's paper file: whatever it holds, the name read from it is one
// word of it, on no comment line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/cups/machine_paper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string name = platform::cups::PaperFileName(text);
  if (name.empty()) return 0;
  if (name[0] == '#' || name.find_first_of(" \t\r\n\f\v") != std::string::npos || text.find(name) == std::string::npos)
    std::abort();
  return 0;
}
