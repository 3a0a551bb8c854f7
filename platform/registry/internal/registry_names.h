// Key paths and names as the registry compares and stores them.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace platform::registry {

// Windows' limits: a key name of 255 characters, a value name of 16383.
constexpr std::size_t kMaxKeyNameLength = 255;
constexpr std::size_t kMaxValueNameLength = 16383;

// The components of a sub-key path, viewing into the caller's text.
using KeyPath = std::vector<std::string_view>;

// Splits "A\B\C" at backslashes. Null or "" gives no components; one trailing
// backslash is allowed. A leading backslash, an empty component or a name
// longer than 255 characters fails with ERROR_INVALID_PARAMETER.
KeyPath SplitKeyPath(win::LPCSTR subKey);

// The form in which names are compared: ASCII letters folded to lower case,
// every other byte as it is.
std::string FoldName(std::string_view name);

// A value name as given (null is the default value, ""); ERROR_INVALID_PARAMETER
// when it is longer than Windows allows.
std::string_view ValueName(win::LPCSTR name);

// The file name (without folder) of a user's hive and back: the folded name
// with every byte outside [a-z0-9._-] written as %XX, so that no user name
// can leave the users folder. Empty when the name cannot be a file name.
std::string UserHiveFileName(std::string_view user);
// A user's name as one file or folder name, folded, every character but
// a-z, 0-9, "_", "-" and "." (and a name of dots only, whole) as %XX: no
// name can leave the folder it is named in.
std::string UserFileStem(std::string_view user);
std::string UserFromHiveFileName(std::string_view fileName);

}  // namespace platform::registry
