// Reads a text in quotes where a doubled quote stands for one.
#pragma once
#include <string>

namespace ado::detail {

// `at` is on the opening quote; afterwards it is past the closing one. False
// when the text ends before the closing quote.
inline bool ReadQuoted(const std::string& text, std::size_t& at, std::string& value) {
  const char quote = text[at++];
  while (at < text.size()) {
    if (text[at] == quote) {
      if (at + 1 < text.size() && text[at + 1] == quote) {
        value += quote;
        at += 2;
        continue;
      }
      ++at;
      return true;
    }
    value += text[at++];
  }
  return false;
}

}  // namespace ado::detail
