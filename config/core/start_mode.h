// The configuration program's command line and its single-instance rule: only
// the first argument counts, compared exactly; a tray-mode start that finds a
// first instance asks it to show itself (or, for "/uninstall", to end).
#pragma once
#include <functional>
#include <string>

#include "platform/types.h"

namespace sparlo_config {

enum class TStartMode { Tray, Hidden, Autostart, Dialog, Uninstall };

TStartMode StartModeOf(int argc, const char* const* argv);
// "/hide" and "/autostart" start hidden, with the tray icon.
bool StartsHidden(TStartMode mode);

constexpr const char* kMainFormClass = "TPelnorConfigMainForm";
constexpr const char* kSingleInstanceMutex = "PelnorConfig_Mutex";
constexpr win::UINT kMessageTrayIcon = 0x0400 + 1;    // WM_USER+1: the mouse message in lParam
constexpr win::UINT kMessageTerminate = 0x0400 + 2;    // WM_USER+2
constexpr win::UINT kMessageShowWindow = 0x0400 + 3;   // WM_USER+3

// Tray mode: creates the mutex, initially owned. The first instance gets
// the mutex handle to keep (null for "/uninstall", which never runs one);
// a later one signals the first and gets null.
win::HANDLE ClaimSingleInstance(TStartMode mode, const std::function<void(const std::string&)>& log);

}  // namespace sparlo_config
