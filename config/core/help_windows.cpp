#include "help_windows.h"

#include "platform/handle.h"
#include "platform/process.h"
#include "platform/sync.h"
#include "platform/window.h"

namespace sparlo_config {

void CloseProductHelpWindows(const Log& log) {
  for (int spent = 0; spent < 30000; spent += 1000) {
    const win::HWND window = win::FindWindowA(nullptr, kHelpWindowTitle);
    if (window == nullptr) return;
    win::DWORD processId = 0;
    win::GetWindowThreadProcessId(window, &processId);
    const win::HANDLE process = win::OpenProcess(win::SYNCHRONIZE, win::FALSE, processId);
    if (process == nullptr || !win::PostMessageA(window, win::WM_CLOSE, 0, 0)) {
      if (process) win::CloseHandle(process);
      log("Couldn't close the Help window.");
      return;
    }
    win::WaitForSingleObject(process, 1000);
    win::CloseHandle(process);
  }
}

}  // namespace sparlo_config
