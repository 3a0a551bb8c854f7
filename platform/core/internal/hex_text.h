// Bytes as upper-case hexadecimal digits.
#pragma once
#include <string>

namespace platform {

inline void AppendHex(std::string& out, unsigned char byte) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out += kDigits[byte >> 4];
  out += kDigits[byte & 15];
}

}  // namespace platform
