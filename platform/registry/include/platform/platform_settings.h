// The platform's own settings: values of HKLM\SOFTWARE\Tovik\Platform that an
// administrator sets (the job-time limit, the opener of documents, ...).
#pragma once
#include <optional>
#include <string>

#include "platform/types.h"

namespace platform {

// A REG_DWORD value; nullopt when it is not set or not a number.
std::optional<win::DWORD> PlatformNumber(const char* name);
// A REG_SZ value; nullopt when it is not set or not a text.
std::optional<std::string> PlatformText(const char* name);

}  // namespace platform
