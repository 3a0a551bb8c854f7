/*
 * Validates printer names and monitor port names: each must be non-empty, within a length limit,
 * free of ASCII control characters and free of certain separator characters.
 */
#include <algorithm>

#include "platform/spooler.h"

namespace platform {

namespace {
bool HasControlCharacter(std::string_view name) {
  return std::any_of(name.begin(), name.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
  });
}
}  // namespace

bool IsPrinterName(std::string_view name) {
  // A name made only of spaces, like "   ", fails. A comma is refused because the "Device" value
  // stores "name,winspool,port".
  return !name.empty() && name.size() <= 220 && name.find_first_not_of(' ') != std::string_view::npos &&
         name.find_first_of("\\,") == std::string_view::npos && !HasControlCharacter(name);
}

bool IsMonitorPortName(std::string_view name) {
  return !name.empty() && name.size() <= kMaxMonitorPortName && name.find_first_of("\\/") == std::string_view::npos &&
         !HasControlCharacter(name);
}

}  // namespace platform
