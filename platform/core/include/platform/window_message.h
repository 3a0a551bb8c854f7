// Registered window messages (user32's RegisterWindowMessageA): a message
// number in 0xC000..0xFFFF that every process gets for the same name, case
// ignored.
#pragma once
#include "platform/types.h"

namespace win {

UINT RegisterWindowMessageA(LPCSTR name);

}  // namespace win
