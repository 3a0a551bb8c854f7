/*
 * Turns bytes into upper-case hex, high nibble first: byte 0xA5 gives "A5", and an empty vector
 * gives an empty string.
 */
#include "platform/crypt/bytes.h"

#include <string>

namespace cryptography {

std::string HexUpper(const Bytes& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (std::uint8_t byte : bytes) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

}  // namespace cryptography
