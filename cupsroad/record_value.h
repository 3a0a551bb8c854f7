// A value that one of the backend's records keeps on a line of its own:
// printable ASCII, without a blank at either end. Header-only, so that the
// fuzz targets read records the same way.
#pragma once
#include <string_view>

namespace cups_road {

inline bool PlainRecordValue(std::string_view value) {
  for (const char c : value)
    if (c < 0x20 || c > 0x7E) return false;
  return value.empty() || (value.front() != ' ' && value.back() != ' ');
}

}  // namespace cups_road
