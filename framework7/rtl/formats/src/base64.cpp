/*
 * Converts bytes to and from the Base64 text form. Encoding packs each group of three bytes into
 * four 6-bit values, pads the last group with "=" and ends a line after every 72 characters.
 * Decoding skips line ends and gathers 6-bit values into an accumulator, emitting a byte whenever
 * eight bits are present. Both directions go through Base64Char and Base64Value, which raise
 * FormatError outside the alphabet.
 */
#include "fwformats/base64.h"

#include "fwformats/format_error.h"

namespace fwformats {

namespace {
// Index 64 is the pad "=", so Base64Char(64) yields it.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
}  // namespace

char Base64Char(int value) {
  if (value < 0 || value > 64) throw FormatError(FormatErrorKind::Base64InvalidEncodingValue, std::to_string(value));
  return kAlphabet[value];
}

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  if (c == '=') return 64;
  throw FormatError(FormatErrorKind::Base64InvalidDecodingValue, std::string(1, c));
}

std::string Base64Encode(const std::uint8_t* data, std::size_t size) {
  std::string text;
  if (size == 0) return text;
  // Only the first dataChars characters carry data bits; the rest of the group is padding. For 4
  // bytes: (32 + 5) / 6 = 6 data characters of 8 in total, so two "=" follow.
  const std::size_t dataChars = (size * 8 + 5) / 6;
  const std::size_t totalChars = (size + 2) / 3 * 4;
  // Room for one CR LF per full line plus one for the shorter last line.
  text.reserve(totalChars + (totalChars / kBase64LineLength + 1) * 2);
  std::size_t n = 0;  // output characters so far
  for (std::size_t i = 0; i < size; i += 3) {
    // Bytes past the end of a short last group stay zero.
    std::uint32_t bits = std::uint32_t(data[i]) << 16;
    if (i + 1 < size) bits |= std::uint32_t(data[i + 1]) << 8;
    if (i + 2 < size) bits |= data[i + 2];
    for (int shift = 18; shift >= 0; shift -= 6) {
      ++n;
      text += Base64Char(n <= dataChars ? int((bits >> shift) & 0x3F) : 64);
      if (n % kBase64LineLength == 0) text += "\r\n";
    }
  }
  // When n is a multiple of 72, the last line end was already added inside the loop.
  if (n % kBase64LineLength != 0) text += "\r\n";
  return text;
}

void Base64Decode(std::string_view text, std::vector<std::uint8_t>& out) {
  std::uint32_t accumulator = 0;
  int bits = 0;
  bool padding = false;
  for (char c : text) {
    if (IsLineEnd(c)) continue;
    if (c == '=') {
      padding = true;
      continue;
    }
    // Data after the padding would be silently misplaced; refuse it.
    if (padding) throw FormatError(FormatErrorKind::Base64InvalidDecodingValue, "=");
    accumulator = (accumulator << 6) | std::uint32_t(Base64Value(c));
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(std::uint8_t(accumulator >> bits));
      // Keeps only the bits not yet emitted, so the accumulator stays below 14 bits; leftover bits
      // at the end of the text are dropped.
      accumulator &= (1u << bits) - 1;
    }
  }
}

std::size_t Base64DecodeCapacity(std::size_t textLength) {
  if (textLength == 0) return 0;
  // For L = 6: (36 + 4) / 8 = 5, which is round(4.5) rounded up, plus 1 gives 6.
  return (3 * textLength * 2 + 4) / 8 + 1;  // round(3L/4) + 1, ties up
}

}  // namespace fwformats
