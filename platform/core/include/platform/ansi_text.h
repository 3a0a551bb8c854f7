// The 8-bit text of the "A" functions: Windows-1252.
#pragma once
#include <string>

namespace platform {

// The Unicode code point of a Windows-1252 byte (U+FFFD for its five holes).
char32_t AnsiCodePoint(unsigned char c);

// Appends a code point as UTF-8.
void AppendUtf8(std::string& out, char32_t u);

}  // namespace platform
