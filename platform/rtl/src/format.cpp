/*
 * Printf-style formatting into a std::string.
 */
#include "delphi/format.h"

#include <cstdarg>
#include <vector>

namespace delphi::detail {

std::string VFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  // vsnprintf uses up a va_list, so the sizing pass runs on a copy and the writing pass on the
  // original. A count of zero or less leaves the result empty.
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string result;
  if (n > 0) {
    std::vector<char> buffer(std::size_t(n) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    result.assign(buffer.data(), std::size_t(n));
  }
  va_end(args);
  return result;
}

}  // namespace delphi::detail
