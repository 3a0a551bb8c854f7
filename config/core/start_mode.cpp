/*
 * Works out the start mode from the first argument and makes sure only one instance keeps running.
 * ClaimSingleInstance creates a named mutex it owns from the start. When another instance already
 * holds it, the call asks that instance's main window to show itself or, in uninstall mode, to
 * terminate, then returns null. A non-null result always means this process is the single instance
 * and still owns the mutex.
 */
#include "start_mode.h"

#include "platform/errors.h"
#include "platform/handle.h"
#include "platform/sync.h"
#include "platform/window.h"

namespace sparlo_config {

using namespace win;

TStartMode StartModeOf(int argc, const char* const* argv) {
  // Only argv[1] is looked at, and it must match exactly. A missing or unknown argument means
  // Tray.
  if (argc < 2 || argv[1] == nullptr) return TStartMode::Tray;
  const std::string first = argv[1];
  if (first == "/hide") return TStartMode::Hidden;
  if (first == "/autostart") return TStartMode::Autostart;
  if (first == "/dialog") return TStartMode::Dialog;
  if (first == "/uninstall") return TStartMode::Uninstall;
  return TStartMode::Tray;
}

bool StartsHidden(TStartMode mode) { return mode == TStartMode::Hidden || mode == TStartMode::Autostart; }

HANDLE ClaimSingleInstance(TStartMode mode, const std::function<void(const std::string&)>& log) {
  HANDLE mutex = CreateMutexA(nullptr, TRUE, kSingleInstanceMutex);
  // ERROR_ALREADY_EXISTS comes with a valid handle, so it must be read right after CreateMutexA.
  const bool existed = mutex != nullptr && GetLastError() == ERROR_ALREADY_EXISTS;
  if (mutex == nullptr || existed) {
    if (HWND first = FindWindowA(kMainFormClass, nullptr))
      SendMessageA(first, mode == TStartMode::Uninstall ? kMessageTerminate : kMessageShowWindow, 0, 0);
    else if (log)
      log(std::string("FindWindow(") + kMainFormClass + ") failed!");
    if (mutex == nullptr) {
      if (log) log("Could not create Mutex -> exit");
    } else {
      // Closes only this process's handle; the other instance keeps its mutex.
      CloseHandle(mutex);
    }
    return nullptr;
  }
  if (mode == TStartMode::Uninstall) {
    // Uninstall with no other instance running gives the mutex up at once and returns null, just
    // like the failure paths.
    ReleaseMutex(mutex);
    CloseHandle(mutex);
    return nullptr;
  }
  return mutex;
}

}  // namespace sparlo_config
