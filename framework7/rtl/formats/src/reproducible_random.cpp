#include "fwformats/reproducible_random.h"

namespace fwformats {

void ReproducibleRandom::Reset(std::int32_t multiplier, std::int32_t increment, std::int32_t seed) {
  multiplier_ = multiplier;
  increment_ = increment;
  state_ = seed;
}

std::int32_t ReproducibleRandom::Next(std::int32_t range) {
  std::uint32_t v = static_cast<std::uint32_t>(state_) * static_cast<std::uint32_t>(multiplier_) +
                    static_cast<std::uint32_t>(increment_);
  auto value = static_cast<std::int32_t>(v);
  // x mod -1 is 0; computing it would overflow for the most negative x.
  state_ = (range == -1) ? 0 : value % range;
  return state_;
}

}  // namespace fwformats
