// The user's desktop session as a print job sees it. Windows keeps a logon
// session's variables in HKCU\Volatile Environment; here a program that runs
// in the user's desktop session keeps its display variables there while it
// runs, and the processes of a print job started for that user outside the
// session (by the print service) take them over, so that a window the job
// opens appears on the user's desktop.
#pragma once

namespace platform {

// The variables a session lends: DISPLAY, WAYLAND_DISPLAY, XAUTHORITY,
// XDG_RUNTIME_DIR and DBUS_SESSION_BUS_ADDRESS.
extern const char* const kSessionVariables[5];

// Writes this process's session variables into HKCU\Volatile Environment for
// the life of the object (those it lacks are removed) and removes them again
// when it ends. Registry failures leave the session unknown to print jobs.
class SessionEnvironmentKeeper {
 public:
  SessionEnvironmentKeeper();
  ~SessionEnvironmentKeeper();
  SessionEnvironmentKeeper(const SessionEnvironmentKeeper&) = delete;
  SessionEnvironmentKeeper& operator=(const SessionEnvironmentKeeper&) = delete;
};

// Gives this process the session variables kept for the current user (and
// unsets those not kept); true when a session keeps a display.
bool AdoptSessionEnvironment();

}  // namespace platform
