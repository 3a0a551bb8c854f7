/*
 * Writes and reads the comma-joined region text; the reader takes one comma-separated field at a
 * time and stops at the first that is not a whole 32-bit integer.
 */
#include "micr/micr_line_regions.h"

#include <charconv>
#include <cstdio>
#include <optional>

namespace micr {
namespace {

// One field: leading spaces, an optional sign, decimal digits, nothing after.
std::optional<std::int32_t> ParseField(std::string_view field) {
  while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
  // from_chars accepts '-' but not '+', so a plus is stripped here and a second sign as in "+-4"
  // is refused.
  if (!field.empty() && field.front() == '+') {
    field.remove_prefix(1);
    if (field.empty() || field.front() == '-') return std::nullopt;
  }
  std::int32_t value = 0;
  const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
  // Out-of-range values such as 2147483648 and trailing characters as in "4 " both fail.
  if (ec != std::errc() || end != field.data() + field.size()) return std::nullopt;
  return value;
}

}  // namespace

std::string FormatMicrLineRegions(std::span<const MicrLineRegion> regions) {
  std::string text;
  for (const auto& r : regions) {
    char quad[64];
    // Four 32-bit values need at most 47 characters, so 64 bytes cannot truncate.
    std::snprintf(quad, sizeof quad, "%d,%d,%d,%d", int(r.left), int(r.top), int(r.right), int(r.bottom));
    if (!text.empty()) text += ',';
    text += quad;
  }
  return text;
}

int ParseMicrLineRegions(std::string_view text, MicrLineRegions& regions) {
  int count = 0;
  std::int32_t values[4];
  int filled = 0;
  while (count < kMaxMicrLineRegions && !text.empty()) {
    // With no comma left the rest is the last field; an empty field between commas fails and ends
    // the read.
    const std::size_t comma = text.find(',');
    const auto value = ParseField(text.substr(0, comma));
    if (!value) break;
    values[filled++] = *value;
    // An unfinished group is dropped when the loop ends: seven numbers give one region.
    if (filled == 4) {
      regions[count++] = {values[0], values[1], values[2], values[3]};
      filled = 0;
    }
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return count;
}

}  // namespace micr
