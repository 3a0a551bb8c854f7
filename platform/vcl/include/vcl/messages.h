// Window messages as the forms see them: numbers only, from other processes
// through platform/window or from the application itself.
#pragma once
#include "platform/window.h"

namespace vcl {

using win::HWND;
using win::LPARAM;
using win::LRESULT;
using win::UINT;
using win::WPARAM;

struct TMessage {
  UINT Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  LRESULT Result = 0;
};

}  // namespace vcl
