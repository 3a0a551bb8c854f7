// The library's exports: the spooler calls InitializeMonitorEx after loading
// it. The loader here has no entry routine, so the entry's work is done
// before the first table is handed out.
#include <mutex>

#include "hesk_port_module.h"
#include "hesk_port_monitor.h"
#include "platform/errors.h"

using namespace win;

namespace {

constexpr DWORD DLL_PROCESS_ATTACH = 1;

BOOL Entry() {
  static std::once_flag entered;
  try {
    std::call_once(entered, HeskPortLibraryEntry);
  } catch (...) {
  }
  return TRUE;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) BOOL DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) Entry();
  return TRUE;
}

__attribute__((visibility("default"))) BOOL DllEntryPoint(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  return DllMain(instance, reason, reserved);
}

__attribute__((visibility("default"))) BOOL InitializeMonitorEx(LPSTR registryRoot, LPMONITOR monitor) {
  try {
    Entry();
    return InitializeHeskPortMonitor(registryRoot, monitor);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}

}  // extern "C"
