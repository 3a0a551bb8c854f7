// The registry's internal failure: a Windows result code, thrown inside the
// registry and turned into the Reg* function's result at its boundary.
#pragma once
#include <string>

#include "platform/types.h"

namespace platform::registry {

struct RegistryError {
  win::LONG code;
  std::string reason;  // what the code alone does not say (which file), or empty
};

[[noreturn]] inline void Fail(win::DWORD code) { throw RegistryError{static_cast<win::LONG>(code), {}}; }

}  // namespace platform::registry
