// Text from outside made printable: whatever comes in, what comes out is
// whole UTF-8 characters without a control character, within the bound
// asked for, and stays as it is when cleaned again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/printable_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::size_t bound = data[0] == 0xFF ? std::string_view::npos : data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string shown = platform::PrintableText(text, bound);
  if (shown.size() > bound) std::abort();
  for (std::size_t at = 0; at < shown.size();) {
    const std::size_t length = platform::printable_text_detail::CharacterLength(std::string_view(shown).substr(at));
    const auto lead = static_cast<unsigned char>(shown[at]);
    if (length == 0 || lead < 0x20 || lead == 0x7F) std::abort();
    if (length == 2 && lead == 0xC2 && static_cast<unsigned char>(shown[at + 1]) < 0xA0) std::abort();
    at += length;
  }
  if (platform::PrintableText(shown, bound) != shown) std::abort();
  return 0;
}
