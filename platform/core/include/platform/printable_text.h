// Text that comes from outside (a job's title, the last words of a program
// that read a job) as people, logs and print services are shown it: UTF-8
// without control characters, cut where a character ends. Header-only, so
// that the CUPS backend, which links nothing of ours, cleans its messages the
// same way.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The most a print service takes as a job's name (an IPP name: 255 octets).
constexpr std::size_t kMostJobNameBytes = 255;
// The most a print service keeps of a message (an IPP text: 1023 octets).
constexpr std::size_t kMostMessageBytes = 1023;

namespace printable_text_detail {

// The length of the whole UTF-8 character at the start of `text`, or 0 when
// no whole character starts there (a stray, overlong or surrogate sequence).
inline std::size_t CharacterLength(std::string_view text) {
  const auto byte = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
  const unsigned lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  return length;
}

}  // namespace printable_text_detail

// `text` with each control character (C0, DEL and C1: line ends, tabs,
// escapes) made a blank and each byte that is no part of a whole UTF-8
// character made "?", cut to at most `maxBytes` at the end of a character.
inline std::string PrintableText(std::string_view text, std::size_t maxBytes = std::string::npos) {
  std::string out;
  out.reserve(text.size() < maxBytes ? text.size() : maxBytes);
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = printable_text_detail::CharacterLength(text.substr(at));
    const auto lead = static_cast<unsigned char>(text[at]);
    const bool c1 = length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0;
    std::string_view shown = text.substr(at, length);
    if (length == 0) shown = "?";
    else if (lead < 0x20 || lead == 0x7F || c1) shown = " ";
    if (out.size() + shown.size() > maxBytes) break;
    out += shown;
    at += length == 0 ? 1 : length;
  }
  return out;
}

}  // namespace platform
