// The framework's start-up and shutdown, in place of the units'
// initialization and finalization sections: start-up runs the units in link
// order (the broadcast message, the default logger, the one-time framework
// initialization); shutdown runs them backwards: the XML unit frees its
// default context, CSystem::Shutdown frees the services and writes the
// tracker's listing, and then the default logger goes.
#pragma once

namespace fw6 {

// Once per process: the two-digit-year window 50, the default measurement
// unit from the user's locale, the screen resolution. Later calls do nothing.
void InitFramework();

// The start-up unit's flag: when set, the shutdown leaves the services alone.
bool SkipShutdown();
void SetSkipShutdown(bool skip);

void StartupFramework();
void ShutdownFramework();

// Start-up for the life of a scope (a program's main).
class CFrameworkSession {
 public:
  CFrameworkSession() { StartupFramework(); }
  ~CFrameworkSession() { ShutdownFramework(); }
  CFrameworkSession(const CFrameworkSession&) = delete;
  CFrameworkSession& operator=(const CFrameworkSession&) = delete;
};

}  // namespace fw6
