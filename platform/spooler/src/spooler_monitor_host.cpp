#include "spooler_monitor_host.h"

#include <cctype>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/dynlib.h"
#include "platform/spooler.h"
#include "spooler_error.h"
#include "spooler_registry.h"
#include "spooler_store.h"

namespace platform::spooler {

using namespace win;

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

struct Hosted {
  std::mutex mutex;
  std::map<std::string, std::unique_ptr<HostedMonitor>> byName;
  std::vector<std::unique_ptr<HostedMonitor>> retired;  // removed, but a port thread may still use them
};

Hosted& HostedTable() {
  static Hosted* hosted = new Hosted;  // never destroyed: port threads may still run at exit
  return *hosted;
}

std::unique_ptr<HostedMonitor> Load(const MonitorRecord& record) {
  auto m = std::make_unique<HostedMonitor>();
  m->name = record.name;
  if (record.library.empty()) {
    m->table = LocalPortTable();
    return m;
  }
  m->module = LoadLibraryA(record.library.c_str());
  if (m->module == nullptr) Fail(ERROR_MOD_NOT_FOUND, "cannot load the monitor library " + record.library);
  auto initialize = reinterpret_cast<PFN_InitializeMonitorEx>(GetProcAddress(m->module, "InitializeMonitorEx"));
  const std::string root = MonitorKey(record.name);
  m->registryRoot = std::make_unique<char[]>(root.size() + 1);
  std::memcpy(m->registryRoot.get(), root.c_str(), root.size() + 1);
  BOOL accepted = FALSE;
  if (initialize != nullptr) {
    try {
      accepted = initialize(m->registryRoot.get(), &m->table);
    } catch (...) {
      accepted = FALSE;
    }
  }
  if (!accepted) {
    FreeLibrary(m->module);
    Fail(ERROR_INVALID_PRINT_MONITOR, record.library + " is no port monitor it would accept");
  }
  return m;
}

}  // namespace

const HostedMonitor& HostMonitor(const std::string& name) {
  Hosted& hosted = HostedTable();
  std::lock_guard lock(hosted.mutex);
  const std::string key = Lower(name);
  if (auto it = hosted.byName.find(key); it != hosted.byName.end()) return *it->second;
  auto record = FindMonitor(name);
  if (!record) Fail(ERROR_UNKNOWN_PRINT_MONITOR);
  return *hosted.byName.emplace(key, Load(*record)).first->second;
}

void ForgetMonitor(const std::string& name) {
  Hosted& hosted = HostedTable();
  std::lock_guard lock(hosted.mutex);
  auto it = hosted.byName.find(Lower(name));
  if (it == hosted.byName.end()) return;
  hosted.retired.push_back(std::move(it->second));
  hosted.byName.erase(it);
}

std::vector<PortEntry> AllPorts() {
  std::vector<PortEntry> ports;
  for (const auto& record : platform::spooler::Monitors()) {
    try {
      const HostedMonitor& m = HostMonitor(record.name);
      if (m.table.pfnEnumPorts == nullptr) continue;
      for (DWORD level : {2u, 1u}) {
        DWORD needed = 0, returned = 0;
        SetLastError(ERROR_SUCCESS);
        if (!m.table.pfnEnumPorts(nullptr, level, nullptr, 0, &needed, &returned) &&
            GetLastError() != ERROR_INSUFFICIENT_BUFFER)
          continue;  // a level this monitor does not offer
        std::vector<BYTE> buffer(needed);
        if (needed > 0 && !m.table.pfnEnumPorts(nullptr, level, buffer.data(), needed, &needed, &returned)) continue;
        for (DWORD i = 0; i < returned; ++i) {
          PortEntry e;
          e.host = m.name;
          e.monitorName = m.name;
          if (level == 2) {
            const auto& info = reinterpret_cast<const PORT_INFO_2A*>(buffer.data())[i];
            e.name = info.pPortName ? info.pPortName : "";
            if (info.pMonitorName) e.monitorName = info.pMonitorName;
            e.description = info.pDescription ? info.pDescription : "";
            e.type = info.fPortType;
          } else {
            const auto& info = reinterpret_cast<const PORT_INFO_1A*>(buffer.data())[i];
            e.name = info.pName ? info.pName : "";
          }
          if (!e.name.empty()) ports.push_back(e);
        }
        break;
      }
    } catch (const SpoolerError&) {
      // A monitor that cannot be loaded has no ports to offer.
    }
  }
  return ports;
}

std::string MonitorOfPort(const std::string& port) {
  if (IsFolderPort(port)) return kLocalPortMonitor;
  for (const auto& record : platform::spooler::Monitors())
    if (Key::Exists(MonitorKey(record.name) + "\\Ports\\" + port)) return record.name;
  for (const auto& entry : AllPorts())
    if (EqualNoCase(entry.name, port)) return entry.host;
  Fail(ERROR_UNKNOWN_PORT);
}

bool IsFolderPort(const std::string& port) {
  return port.size() >= 2 && port.front() == '/' && port.back() == '/' && port.find('\\') == std::string::npos;
}

void RegisterFolderPort(const std::string& port) {
  if (!IsFolderPort(port) || port.size() > 255) Fail(ERROR_INVALID_NAME, "not a folder port: " + port);
  Key::Create(MonitorKey(kLocalPortMonitor) + "\\Ports\\" + port);
}

}  // namespace platform::spooler
