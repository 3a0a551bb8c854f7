// "reg.ini": the optional file beside a console program that names the
// product's registry path in its [Registration] section.
#pragma once
#include <optional>
#include <string>
#include <string_view>

// The longest line that is read; a longer one ends the reading.
constexpr size_t kRegIniMaxLineLength = 259;
// Only this much of the file is looked at.
constexpr size_t kRegIniMaxFileBytes = 1 << 20;

// The text after "Path=" on the first such line of the [Registration]
// section; none when the file holds no such line before its end or before a
// line that is too long.
std::optional<std::string> FindRegistrationPath(std::string_view text);

// SOFTWARE\<vendor>\<product>, with or without one trailing backslash, gives
// the vendor and product names; false (and both left as they are) for a path
// with fewer than two backslashes or with an empty or unusable name.
bool SplitRegistrationPath(std::string path, std::string& groupName, std::string& appName);
