// How the printing tools read their arguments: switches compare without
// regard to letter case, numbers are read as atoi reads them.
#pragma once
#include <cstdint>
#include <string>

// True when the argument is the switch, in any letter case.
bool IsSwitch(const std::string& argument, const char* switchText);

// The leading decimal number of a text as atoi reads it (blanks, a sign,
// digits; a text that is no number gives 0), saturated to the int32 range
// instead of overflowing.
int32_t DecimalArgument(const std::string& text);

// A process id: the whole text is a decimal number from 1 to 2147483647
// (digits only: no blank, sign or anything after the digits); else 0.
int32_t ProcessIdArgument(const std::string& text);
