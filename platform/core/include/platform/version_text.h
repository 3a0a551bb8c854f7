// What the libraries' GetVersion exports share: their own file, the
// "FileVersion" text of a file's version record, and handing a text out by the
// two-call pattern.
#pragma once
#include <string>

namespace platform {

// The file of the module that holds `address`, or "" when it cannot be obtained.
std::string ModuleFileOf(const void* address);

// "FileVersion" of the file's version record under its first translation, or "".
std::string FileVersionText(const std::string& file);

// Two-call pattern: with no buffer the length plus one is stored through
// `size`; otherwise at most *size - 1 characters and a zero are copied.
void HandOutText(const std::string& text, char* buffer, int* size);

}  // namespace platform
