// PelnorPSKill: ends running processes by id, by executable name, or the
// print-job processor with the Ghostscript it started ("-default").
#pragma once
#include <string>
#include <vector>

#include "platform/process.h"
#include "support/ptr_array.h"

// The executable names of "-default" on this platform: the processor, and
// Ghostscript's "gs", which serves many programs here, so only a "gs" whose
// parent is a processor counts as the processor's Ghostscript.
constexpr const char* kProcessorProcessName = "PelnorRun";
constexpr const char* kGhostscriptProcessName = "gs";

using ProcessList = CTypedPtrArray<win::PROCESSENTRY32>;

bool SameProcessName(const char* executableName, const char* name, bool caseSensitive);
// Every process of a snapshot whose executable name matches, in snapshot
// order; none when no snapshot can be taken.
void FindProcessesByName(const char* name, bool caseSensitive, ProcessList& found);
// Opens the process and terminates it with exit code 0; logs the outcome.
bool KillProcess(win::DWORD processId);
void KillProcessesByName(const char* name, bool caseSensitive);
// The running processors, then the Ghostscript processes they started (found
// before any processor ends, while they are still its children).
void KillDefaultProcesses();

// The whole program: 0 when an action ran, else the usage text and 1.
int RunPelnorPSKill(const std::vector<std::string>& arguments);
