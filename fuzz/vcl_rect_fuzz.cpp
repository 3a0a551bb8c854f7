// A stored rectangle of any bytes: reading never fails, and what is written
// back reads as the same rectangle.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "vcl/engines/rect_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const vcl::TRect defaultRect{1, 2, 3, 4};
  const vcl::TRect rect = vcl::ReadRectText(text, defaultRect);
  if (vcl::ReadRectText(vcl::RectText(rect), {}) != rect) std::abort();
  if (text.find(',') == std::string::npos && rect.Left != 1) std::abort();
  return 0;
}
