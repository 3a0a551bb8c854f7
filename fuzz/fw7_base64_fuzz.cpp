// The framework's Base64 decoder on any text: it either decodes or raises its
// own error, and what it decodes encodes and decodes back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fwformats/base64.h"
#include "fwformats/format_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::uint8_t> decoded;
  try {
    fwformats::Base64Decode(text, decoded);
  } catch (const fwformats::FormatError&) {
    return 0;
  }
  if (decoded.size() > fwformats::Base64DecodeCapacity(text.size())) std::abort();
  std::vector<std::uint8_t> again;
  fwformats::Base64Decode(fwformats::Base64Encode(decoded.data(), decoded.size()), again);
  if (again != decoded) std::abort();
  return 0;
}
