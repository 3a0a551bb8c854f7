// The framework's reproducible generator: the shared generator of the byte
// formats (the simple cipher depends on its results), as a framework object.
#pragma once
#include <cstdint>

#include "fwformats/reproducible_random.h"
#include "framework6/rtl/object.h"

namespace fw6 {

class CReproducibleRandom : public CObject {
  DELPHI_CLASS(CReproducibleRandom, CObject)

 public:
  CReproducibleRandom() = default;
  explicit CReproducibleRandom(std::int32_t seed) : generator_(seed) {}
  CReproducibleRandom(std::int32_t multiplier, std::int32_t seed, std::int32_t increment)
      : generator_(multiplier, increment, seed) {}

  // state := (state * multiplier + increment) mod range; range 0 fails an assertion.
  std::int32_t Next(std::int32_t range);
  std::int32_t State() const { return generator_.State(); }

 private:
  fwformats::ReproducibleRandom generator_;
};

}  // namespace fw6
