// The platform's plain text routines on 8-bit text. Case rules are those of
// ASCII; other bytes compare as they are.
#pragma once
#include <string>
#include <string_view>

namespace delphi {

std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
// Negative, 0 or positive, ignoring case.
int CompareText(std::string_view a, std::string_view b);
int CompareStr(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);
// Removes blanks and control characters (codes up to 32) at the ends.
std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);
bool StartsText(std::string_view prefix, std::string_view text);
bool EndsText(std::string_view suffix, std::string_view text);
// Whether subText occurs in text, ignoring case.
bool ContainsText(std::string_view text, std::string_view subText);
std::string StringReplaceAll(std::string_view text, std::string_view from, std::string_view to);

}  // namespace delphi
