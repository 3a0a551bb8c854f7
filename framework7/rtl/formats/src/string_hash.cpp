#include "fwformats/string_hash.h"

namespace fwformats {

std::int32_t StringHashCode(std::string_view text) {
  std::uint32_t h = 0;
  for (unsigned char b : text) h = h * 31u + b;
  // Abs of the signed value; the most negative value stays itself, as it did.
  if (h & 0x80000000u) h = 0u - h;
  return static_cast<std::int32_t>(h);
}

}  // namespace fwformats
