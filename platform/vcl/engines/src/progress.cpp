#include "vcl/engines/progress.h"

#include <algorithm>

namespace vcl {

std::optional<int> ProgressPercent(long long done, long long total) {
  if (total <= 0 || done < 0) return std::nullopt;
  // Both fit in 33 bits when they come from int positions; wider input is
  // scaled down first so 100 * done never overflows.
  while (done > (1LL << 55) || total > (1LL << 55)) {
    done >>= 1;
    total >>= 1;
  }
  if (total == 0) return std::nullopt;
  const long long percent = (100 * done + total / 2) / total;
  return int(std::clamp(percent, 0LL, 100LL));
}

std::optional<int> RangePercent(int position, int min, int max) {
  if (min >= max || position < min) return std::nullopt;
  return ProgressPercent(static_cast<long long>(position) - min, static_cast<long long>(max) - min);
}

}  // namespace vcl
