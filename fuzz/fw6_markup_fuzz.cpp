// Framework-6 entity decoding on any text: never longer than its input, no
// NUL byte made from a reference, and the same result when run twice over a
// text without "&".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework6/rtl/markup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string decoded = fw6::DecodeEntities(text);
  if (decoded.size() > text.size()) std::abort();
  std::size_t nulIn = 0, nulOut = 0;
  for (char c : text) nulIn += c == '\0';
  for (char c : decoded) nulOut += c == '\0';
  if (nulOut > nulIn) std::abort();
  if (text.find('&') == std::string::npos && decoded != text) std::abort();
  return 0;
}
