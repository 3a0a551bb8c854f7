/*
 * Draws bounded random numbers from the held generator, asserting first that the range is nonzero.
 */
#include "framework6/rtl/reproducible_random.h"

#include "framework6/rtl/resources.h"

namespace fw6 {

std::int32_t CReproducibleRandom::Next(std::int32_t range) {
  if (range == 0) delphi::AssertionFailed(res::SRandomRange, "KuSysUtils");
  return generator_.Next(range);
}

}  // namespace fw6
