// Globally unique identifiers (ole32's CoCreateGuid): 122 bits from the
// kernel's random source, as version-4 identifiers.
#pragma once
#include "platform/types.h"

namespace win {

struct GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
};

constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);

// S_OK (system.h), E_POINTER for no target, E_FAIL when the random source fails.
HRESULT CoCreateGuid(GUID* guid);

}  // namespace win
