// The product's help windows, closed before the session ends or an update
// takes over: each window titled "Tovik Sparlo Help" is asked to close and
// its process waited for, at most 30 seconds in all.
#pragma once
#include "program_start.h"

namespace sparlo_config {

inline constexpr const char* kHelpWindowTitle = "Tovik Sparlo Help";

// Returns at once when no help window is open.
void CloseProductHelpWindows(const Log& log);

}  // namespace sparlo_config
