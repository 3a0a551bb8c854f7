// The help of the configuration program's windows: the help file's contents,
// then the topic of a context. Without an installed help file the user is
// told so in one box instead of nothing happening.
#pragma once
#include <string>

namespace sparlo_config {

// Help contexts: the menu's Help, the main window's, the preferences'.
inline constexpr int kHelpContextMenu = 1;
inline constexpr int kHelpContextMainWindow = 100;
inline constexpr int kHelpContextPreferences = 200;

// Nothing for a negative context; the viewer's own errors are not reported.
void ShowProductHelp(const std::string& helpFile, int context);

}  // namespace sparlo_config
