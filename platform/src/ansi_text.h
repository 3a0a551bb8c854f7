// The 8-bit text of the "A" functions: Windows-1252.
#pragma once

namespace platform {

// The Unicode code point of a Windows-1252 byte (U+FFFD for its five holes).
char32_t AnsiCodePoint(unsigned char c);

}  // namespace platform
