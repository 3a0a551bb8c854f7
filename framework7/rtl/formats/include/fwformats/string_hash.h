// The framework's text hash: h := h * 31 + byte over the text, then the
// absolute value. Computed in unsigned arithmetic so that the wrap-around of
// the original 32-bit code is reproduced without signed overflow.
#pragma once
#include <cstdint>
#include <string_view>

namespace fwformats {

std::int32_t StringHashCode(std::string_view text);

}  // namespace fwformats
