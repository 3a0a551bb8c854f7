// Monitors and ports: the monitors' registry keys, and the port calls, which
// go to the monitor that serves the port.
#include "platform/spooler.h"
#include "spooler_access.h"
#include "spooler_error.h"
#include "spooler_monitor_host.h"
#include "spooler_pack.h"
#include "spooler_registry.h"
#include "spooler_store.h"

namespace win {

using namespace platform::spooler;

BOOL AddMonitorA(LPSTR name, DWORD level, LPBYTE info) {
  return Guard<BOOL>(FALSE, [&] {
    RequireLocal(name);
    RequireMachineAdministrator();
    if (level != 2) Fail(ERROR_INVALID_LEVEL);
    const auto* r = reinterpret_cast<const MONITOR_INFO_2A*>(info);
    if (r == nullptr || r->pName == nullptr || *r->pName == '\0' || r->pDLLName == nullptr || *r->pDLLName == '\0')
      Fail(ERROR_INVALID_PARAMETER);
    EnvironmentOrDefault(r->pEnvironment);
    if (FindMonitor(r->pName)) Fail(ERROR_PRINT_MONITOR_ALREADY_INSTALLED);
    Key::Create(MonitorKey(r->pName)).SetString("Driver", r->pDLLName);
    try {
      HostMonitor(r->pName);  // as Windows, a monitor that does not load is not added
    } catch (...) {
      ForgetMonitor(r->pName);
      Key::DeleteTree(MonitorKey(r->pName));
      throw;
    }
    return TRUE;
  });
}

BOOL DeleteMonitorA(LPSTR name, LPSTR environment, LPSTR monitorName) {
  return Guard<BOOL>(FALSE, [&] {
    RequireLocal(name);
    RequireMachineAdministrator();
    EnvironmentOrDefault(environment);
    auto monitor = FindMonitor(Text(monitorName));
    if (!monitor) Fail(ERROR_UNKNOWN_PRINT_MONITOR);
    if (monitor->library.empty()) Fail(ERROR_ACCESS_DENIED, "the folder-port monitor is built in");
    for (const auto& printer : PrinterNames()) {
      auto p = LoadPrinter(printer);
      if (!p) continue;
      try {
        if (EqualNoCase(MonitorOfPort(p->port), monitor->name)) Fail(ERROR_PRINT_MONITOR_IN_USE);
      } catch (const SpoolerError& e) {
        if (e.code() == ERROR_PRINT_MONITOR_IN_USE) throw;
      }
    }
    ForgetMonitor(monitor->name);
    Key::DeleteTree(MonitorKey(monitor->name));
    return TRUE;
  });
}

BOOL EnumMonitorsA(LPSTR name, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned) {
  if (needed != nullptr) *needed = 0;
  if (returned != nullptr) *returned = 0;
  return Guard<BOOL>(FALSE, [&] {
    RequireLocal(name);
    const auto monitors = Monitors();
    if (level == 1)
      return Pack<MONITOR_INFO_1A>(buffer, size, needed, returned, monitors,
                                   [](Packer& p, MONITOR_INFO_1A& r, const MonitorRecord& m) { r.pName = p.String(m.name); });
    if (level == 2)
      return Pack<MONITOR_INFO_2A>(buffer, size, needed, returned, monitors,
                                   [](Packer& p, MONITOR_INFO_2A& r, const MonitorRecord& m) {
                                     r.pName = p.String(m.name);
                                     r.pEnvironment = p.String(kEnvironment);
                                     r.pDLLName = p.String(m.library);
                                   });
    Fail(ERROR_INVALID_LEVEL);
  });
}

BOOL EnumPortsA(LPSTR name, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned) {
  if (needed != nullptr) *needed = 0;
  if (returned != nullptr) *returned = 0;
  return Guard<BOOL>(FALSE, [&] {
    RequireLocal(name);
    const auto ports = AllPorts();
    if (level == 1)
      return Pack<PORT_INFO_1A>(buffer, size, needed, returned, ports,
                                [](Packer& p, PORT_INFO_1A& r, const PortEntry& e) { r.pName = p.String(e.name); });
    if (level == 2)
      return Pack<PORT_INFO_2A>(buffer, size, needed, returned, ports,
                                [](Packer& p, PORT_INFO_2A& r, const PortEntry& e) {
                                  r.pPortName = p.String(e.name);
                                  r.pMonitorName = p.String(e.monitorName);
                                  r.pDescription = p.String(e.description);
                                  r.fPortType = e.type;
                                });
    Fail(ERROR_INVALID_LEVEL);
  });
}

BOOL AddPortA(LPSTR name, HWND window, LPSTR monitorName) {
  return Guard<BOOL>(FALSE, [&] {
    RequireLocal(name);
    RequireMachineAdministrator();
    const HostedMonitor& m = HostMonitor(Text(monitorName));
    if (m.table.pfnAddPort == nullptr) Fail(ERROR_NOT_SUPPORTED);
    return CallMonitor([&] { return m.table.pfnAddPort(nullptr, window, monitorName); });
  });
}

BOOL ConfigurePortA(LPSTR name, HWND window, LPSTR portName) {
  return Guard<BOOL>(FALSE, [&] {
    RequireLocal(name);
    RequireMachineAdministrator();
    const HostedMonitor& m = HostMonitor(MonitorOfPort(Text(portName)));
    if (m.table.pfnConfigurePort == nullptr) Fail(ERROR_NOT_SUPPORTED);
    return CallMonitor([&] { return m.table.pfnConfigurePort(nullptr, window, portName); });
  });
}

BOOL DeletePortA(LPSTR name, HWND window, LPSTR portName) {
  return Guard<BOOL>(FALSE, [&] {
    RequireLocal(name);
    RequireMachineAdministrator();
    const HostedMonitor& m = HostMonitor(MonitorOfPort(Text(portName)));
    if (m.table.pfnDeletePort == nullptr) Fail(ERROR_NOT_SUPPORTED);
    return CallMonitor([&] { return m.table.pfnDeletePort(nullptr, window, portName); });
  });
}

}  // namespace win
