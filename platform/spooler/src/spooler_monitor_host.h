// Hosting port monitors: each process that runs a job or asks for ports
// loads a monitor's library once, hands it the monitor's registry root
// through InitializeMonitorEx and calls the port operations of its table.
// The built-in folder-port monitor offers the same table.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/winspool.h"

namespace platform::spooler {

struct HostedMonitor {
  std::string name;
  win::MONITOR table{};
  win::HMODULE module = nullptr;  // null for the built-in monitor
  std::unique_ptr<char[]> registryRoot;
};

// The monitor, loaded on first use. Throws ERROR_UNKNOWN_PRINT_MONITOR,
// ERROR_MOD_NOT_FOUND or ERROR_INVALID_PRINT_MONITOR.
const HostedMonitor& HostMonitor(const std::string& name);
// Forgets a removed monitor (its library stays loaded: a job may use it).
void ForgetMonitor(const std::string& name);

struct PortEntry {
  std::string name;
  std::string monitorName;  // as the monitor reports it
  std::string description;
  win::DWORD type = win::PORT_TYPE_WRITE;
  std::string host;  // the monitor's name in the registry
};
// A monitor's operation, kept from throwing across its table: an exception
// becomes FALSE with ERROR_GEN_FAILURE.
template <class Operation>
win::BOOL CallMonitor(Operation&& operation) {
  try {
    return operation();
  } catch (...) {
    win::SetLastError(win::ERROR_GEN_FAILURE);
    return win::FALSE;
  }
}

// Every monitor's ports (a monitor that cannot be loaded lists none).
std::vector<PortEntry> AllPorts();
// The monitor that serves a port; ERROR_UNKNOWN_PORT when none does.
std::string MonitorOfPort(const std::string& port);

// Folder ports: an absolute folder path ending in "/", served by the
// built-in monitor.
bool IsFolderPort(const std::string& port);
void RegisterFolderPort(const std::string& port);
win::MONITOR LocalPortTable();
// Makes a job's spool file itself the document of a folder port just
// started (StartDocPort, nothing written yet): a second name of the file in
// the port's folder instead of a copy; EndDocPort then syncs and places it as
// it does a written one. False, with nothing changed, where the folder cannot
// link to it (another file system, say): the data then goes through
// WritePort.
bool LinkFolderDocument(win::HANDLE port, const std::string& dataPath);
// The file that the document of job `jobId` became in a folder port's
// folder, when this thread ended that document last; empty otherwise. Once.
std::string TakePlacedDocument(win::DWORD jobId);

}  // namespace platform::spooler
