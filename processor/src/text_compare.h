// Comparisons of 8-bit texts without case, as the processor's settings use them.
#pragma once
#include <string_view>

bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
