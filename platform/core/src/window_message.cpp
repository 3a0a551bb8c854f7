#include "platform/window_message.h"

#include <cstdint>
#include <cstring>

#include "platform/errors.h"

namespace win {

UINT RegisterWindowMessageA(LPCSTR name) {
  if (name == nullptr || *name == '\0') {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The same number in every process without a shared table: a hash of the
  // upper-cased name (h * 31 + byte, absolute value) into the range.
  std::uint32_t h = 0;
  for (const char* p = name; *p; ++p) {
    const char c = (*p >= 'a' && *p <= 'z') ? char(*p - 'a' + 'A') : *p;
    h = h * 31u + static_cast<unsigned char>(c);
  }
  if (h & 0x80000000u) h = 0u - h;
  return 0xC000u + (h & 0x7FFFFFFFu) % 0x4000u;
}

}  // namespace win
