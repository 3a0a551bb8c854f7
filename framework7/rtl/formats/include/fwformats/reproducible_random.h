// The framework's reproducible generator: state := (state * multiplier +
// increment) mod range, with the product wrapping as 32-bit two's complement
// and the remainder taking the sign of the dividend, as the original signed
// 32-bit code did. The cipher depends on these results never changing.
#pragma once
#include <cstdint>

namespace fwformats {

class ReproducibleRandom {
 public:
  // The framework's fixed defaults; the same in every deliverable.
  static constexpr std::int32_t kDefaultMultiplier = 1103515245;
  static constexpr std::int32_t kDefaultIncrement = 12345;
  static constexpr std::int32_t kDefaultSeed = 19790613;

  ReproducibleRandom() : ReproducibleRandom(kDefaultSeed) {}
  explicit ReproducibleRandom(std::int32_t seed) : ReproducibleRandom(kDefaultMultiplier, kDefaultIncrement, seed) {}
  ReproducibleRandom(std::int32_t multiplier, std::int32_t increment, std::int32_t seed)
      : multiplier_(multiplier), increment_(increment), state_(seed) {}

  void Reset(std::int32_t multiplier, std::int32_t increment, std::int32_t seed);
  // range must not be 0 (the caller asserts that).
  std::int32_t Next(std::int32_t range);
  std::int32_t State() const { return state_; }

 private:
  std::int32_t multiplier_;
  std::int32_t increment_;
  std::int32_t state_;
};

}  // namespace fwformats
