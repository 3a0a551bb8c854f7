// The framework's Base64 text form: the RFC 4648 alphabet with "=" padding,
// lines of 72 characters each ended by CR LF.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fwformats {

inline constexpr std::size_t kBase64LineLength = 72;

// The character of a 6-bit value; 64 stands for the pad "=". Values above 64
// raise Base64InvalidEncodingValue.
char Base64Char(int value);
// The 6-bit value of an alphabet character, 64 for "="; other characters raise
// Base64InvalidDecodingValue.
int Base64Value(char c);

// The encoded text: every 72 characters and the last (shorter) line each end
// with CR LF; empty for no data.
std::string Base64Encode(const std::uint8_t* data, std::size_t size);

// Decodes a text of lines. CR and LF separate lines; "=" is accepted only as
// padding at the end (followed by nothing but "=" and line ends); any other
// character outside the alphabet raises Base64InvalidDecodingValue. On an
// error, `out` keeps the bytes decoded before it.
void Base64Decode(std::string_view text, std::vector<std::uint8_t>& out);

// The size of the block the decoder allocates for a text of this length:
// 3/4 of it, rounded to the nearest whole number, plus 1 (0 for no text).
std::size_t Base64DecodeCapacity(std::size_t textLength);

}  // namespace fwformats
