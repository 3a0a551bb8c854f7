// The region text that the check-recognition library hands out: decimal
// quadruples left,top,right,bottom, all joined by ",". One writer, one reader.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace micr {

constexpr int kMaxMicrLineRegions = 9;

// Pixels of the page bitmap, y from the top row; both bounds inclusive.
struct MicrLineRegion {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const MicrLineRegion&) const = default;
};

using MicrLineRegions = std::array<MicrLineRegion, kMaxMicrLineRegions>;

// Formats the regions as "%d,%d,%d,%d" each, joined by ",".
std::string FormatMicrLineRegions(std::span<const MicrLineRegion> regions);

// Reads regions in order until the text ends, a group of four is incomplete,
// a field is not a decimal integer (optional leading spaces and sign) that
// fits 32 bits, or 9 regions have been read. Returns the number read.
int ParseMicrLineRegions(std::string_view text, MicrLineRegions& regions);

}  // namespace micr
