// The percent a progress display shows: 100 * done / total, rounded to the
// nearest whole number as MulDiv does, in 64 bits and held to 0..100, so a
// large or odd position never overflows or leaves the bar's range.
#pragma once
#include <optional>

namespace vcl {

// Empty when there is nothing to show (total not above 0, or done below 0).
std::optional<int> ProgressPercent(long long done, long long total);

// A position within Min..Max: empty unless Min < Max and Position >= Min.
std::optional<int> RangePercent(int position, int min, int max);

}  // namespace vcl
