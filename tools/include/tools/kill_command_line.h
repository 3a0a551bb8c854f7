// PelnorPSKill's command line: a process id, "-n" and a process name, or
// "-default" (the processor and the Ghostscript it started).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct KillCommand {
  bool stopDefault = false;  // "-default"
  int32_t processId = 0;     // a single argument read as a number; 0: none
  bool byName = false;       // "-n" name
  std::string processName;   // at most kMaxProcessNameBytes of the name
  bool HasAction() const { return stopDefault || processId != 0 || byName; }
};

constexpr size_t kMaxProcessNameBytes = 260;

// The arguments after the program name; no action means the usage text.
KillCommand ParseKillCommandLine(const std::vector<std::string>& arguments);

extern const char* const kKillUsageText;
