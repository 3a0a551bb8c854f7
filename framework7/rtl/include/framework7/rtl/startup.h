// The run time's start-up and shutdown, in place of the units' initialization
// and finalization sections: start-up runs once per process, in link order;
// shutdown calls the registered unit finalizers from the last to the first
// (the diagnostics unit, registered at the front, runs last and writes the
// memory guard's report to the trace).
#pragma once

namespace fw7 {

void StartupRtl();
void ShutdownRtl();

// Start-up for the life of a scope (a program's main).
class CRtlSession {
 public:
  CRtlSession() { StartupRtl(); }
  ~CRtlSession() { ShutdownRtl(); }
  CRtlSession(const CRtlSession&) = delete;
  CRtlSession& operator=(const CRtlSession&) = delete;
};

}  // namespace fw7
