// Response header lines and location schemes on any bytes: a header has a
// one-token name and a trimmed value, and only http and https are routed.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/web/http.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string name, value;
  if (web::ParseHeaderLine(text, name, value)) {
    if (name.empty() || name.find(':') != std::string::npos) __builtin_trap();
    for (char c : name)
      if (std::isspace(static_cast<unsigned char>(c))) __builtin_trap();
    if (!value.empty() && (std::isspace(static_cast<unsigned char>(value.front())) ||
                           std::isspace(static_cast<unsigned char>(value.back()))))
      __builtin_trap();
  }
  const std::string scheme = web::LocationScheme(text);
  if (!scheme.empty() && scheme != "http" && scheme != "https") __builtin_trap();
  return 0;
}
