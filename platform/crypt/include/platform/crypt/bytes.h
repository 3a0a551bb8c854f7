// Byte strings of the crypt module.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace cryptography {

using Bytes = std::vector<std::uint8_t>;

inline std::string_view AsText(const Bytes& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The bytes as upper-case hexadecimal digits, two per byte.
std::string HexUpper(const Bytes& bytes);

}  // namespace cryptography
