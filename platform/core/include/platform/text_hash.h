// A stable 64-bit hash of a text (FNV-1a), the same in every process: it
// shortens long names of objects that processes share.
#pragma once
#include <cstdint>
#include <string_view>

namespace platform {

inline std::uint64_t TextHash64(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

}  // namespace platform
