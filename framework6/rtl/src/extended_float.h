// The x87 80-bit extended format as bytes, converted without long double so
// the stream reads and writes the same on every platform: sign and 15-bit
// exponent (bias 16383), then a 64-bit mantissa with an explicit integer bit.
#pragma once
#include <array>
#include <cstdint>

namespace fw6 {

std::array<std::uint8_t, 10> EncodeExtended(double value);
// Rounded to the nearest double; out of range gives an infinity or 0.
double DecodeExtended(const std::array<std::uint8_t, 10>& bytes);

}  // namespace fw6
