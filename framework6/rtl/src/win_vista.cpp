/*
 * Reports whether the Windows major version, as returned by GetVersionExA, exceeds 5.
 */
#include "framework6/rtl/win_vista.h"

#include "platform/system.h"

namespace fw6 {

bool IsWindowsVistaOrLater() {
  win::OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
  return win::GetVersionExA(&info) && info.dwMajorVersion > 5;
}

}  // namespace fw6
