// "reg.ini": any text gives at most one registration path, and a path that
// is split gives two names that can be used as folder and file names.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "processor/reg_ini.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto path = FindRegistrationPath(text);
  if (!path) return 0;
  if (path->size() > kRegIniMaxLineLength) __builtin_trap();
  std::string group = "Ulmer", name = "Sparlo";
  if (SplitRegistrationPath(*path, group, name)) {
    if (group.empty() || name.empty() || group.find('/') != std::string::npos ||
        name.find('/') != std::string::npos)
      __builtin_trap();
  } else if (group != "Ulmer" || name != "Sparlo") {
    __builtin_trap();
  }
  return 0;
}
