// How reg shows a value: "    NAME    TYPE    DATA", as Windows' reg does.
#pragma once
#include <string>
#include <vector>

#include "platform/types.h"

namespace reg {

// "REG_SZ", "REG_DWORD", ...; the number in hex for a type without a name.
std::string TypeText(win::DWORD type);

// The data as reg shows it: strings up to their terminator, REG_DWORD as
// 0x%x, REG_MULTI_SZ joined with "\0", everything else as upper-case hex.
std::string DataText(win::DWORD type, const std::vector<win::BYTE>& data);

// One value line; the default value (empty name) shows as "(Default)".
std::string ValueLine(const std::string& name, win::DWORD type, const std::vector<win::BYTE>& data);

}  // namespace reg
