/*
 * Converts between a double and the 10-byte x87 extended layout. EncodeExtended splits the
 * magnitude with frexp into a 64-bit mantissa and a biased 15-bit exponent, then writes the
 * mantissa little-endian in bytes 0 to 7 and the sign and exponent in bytes 8 and 9.
 * DecodeExtended reads the same layout back and scales the mantissa with ldexp.
 */
#include "extended_float.h"

#include <cmath>
#include <limits>

namespace fw6 {

std::array<std::uint8_t, 10> EncodeExtended(double value) {
  std::uint16_t top = std::signbit(value) ? 0x8000 : 0;
  std::uint64_t mantissa = 0;
  if (std::isnan(value)) {
    top |= 0x7FFF;
    mantissa = 0xC000000000000000ull;
  } else if (std::isinf(value)) {
    top |= 0x7FFF;
    mantissa = 0x8000000000000000ull;
  } else if (value != 0) {
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(value), &exponent);  // 0.5 <= fraction < 1
    // frexp gives a fraction in [0.5, 1), so scaling by 2^64 always sets bit 63, the explicit
    // integer bit. For example, 1.0 gives fraction 0.5 and exponent 1, which yields mantissa
    // 0x8000000000000000 and a stored exponent of 16383.
    mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 64));  // exact: 53 bits
    top |= static_cast<std::uint16_t>(exponent - 1 + 16383);
  }
  std::array<std::uint8_t, 10> bytes{};
  for (int i = 0; i < 8; ++i) bytes[i] = std::uint8_t(mantissa >> (8 * i));
  bytes[8] = std::uint8_t(top);
  bytes[9] = std::uint8_t(top >> 8);
  return bytes;
}

double DecodeExtended(const std::array<std::uint8_t, 10>& bytes) {
  std::uint64_t mantissa = 0;
  for (int i = 0; i < 8; ++i) mantissa |= std::uint64_t(bytes[i]) << (8 * i);
  const std::uint16_t top = std::uint16_t(bytes[8] | bytes[9] << 8);
  const bool negative = top & 0x8000;
  const int exponent = top & 0x7FFF;
  double magnitude = 0;
  if (exponent == 0x7FFF) {
    // Shifting out the integer bit leaves only the fraction bits, so all-zero means infinity and
    // anything else means NaN, whatever the integer bit holds.
    magnitude = (mantissa << 1) == 0 ? std::numeric_limits<double>::infinity()
                                     : std::numeric_limits<double>::quiet_NaN();
  } else if (mantissa != 0) {
    // Denormals use the exponent of 1, as the format defines.
    magnitude = std::ldexp(static_cast<double>(mantissa), (exponent == 0 ? 1 : exponent) - 16383 - 63);
  }
  return negative ? -magnitude : magnitude;
}

}  // namespace fw6
