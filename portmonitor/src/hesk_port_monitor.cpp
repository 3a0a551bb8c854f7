// The library's table and the port operations that do not serve a job:
// the port list, port handles, adding, configuring and deleting ports.
#include "hesk_port_monitor.h"

#include <cstring>
#include <string>
#include <vector>

#include "add_port_dialog.h"
#include "hesk_port_config.h"
#include "hesk_port_module.h"
#include "hesk_port_record.h"
#include "platform/errors.h"
#include "platform/spooler.h"
#include "platform/handle.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "support/registry_key.h"
#include "support/runtime_error.h"
#include "support/support_log.h"

using namespace win;

namespace {

// Each buffer holds 63 characters plus the terminator, so EnumSubKey and QueryString must fit a
// name or description into 64 bytes.
constexpr DWORD kPortNameSize = 64;
constexpr DWORD kDescriptionSize = 64;
constexpr std::size_t kMonitorTextLength = 63;

// The operations are called across the library's boundary: nothing may
// escape them.
template <auto Operation>
struct Guarded;
// The specialisation takes the parameter types from the operation's own function pointer. Call
// then has exactly that signature and fits the MONITOR slot. Any exception becomes FALSE with
// ERROR_NOT_ENOUGH_MEMORY.
template <class... Arguments, BOOL (*Operation)(Arguments...)>
struct Guarded<Operation> {
  static BOOL Call(Arguments... arguments) noexcept {
    try {
      return Operation(arguments...);
    } catch (...) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return FALSE;
    }
  }
};

// A null or empty server name means the local machine. AddPort, ConfigurePort and DeletePort serve
// only the local machine.
bool IsRemote(LPCSTR server) { return server != nullptr && *server != '\0'; }

struct ListedPort {
  std::string name;
  std::string description;
};

// The ports under the registry root, read once so that the sizing and the
// filling see the same list.
std::vector<ListedPort> ListPorts(bool withDescriptions) {
  std::vector<ListedPort> ports;
  try {
    CRegistryKey key(HKEY_LOCAL_MACHINE);
    key.OpenKeyReadOnly(PortsKeyPath().c_str());
    // The count is read once. An index whose EnumSubKey fails is skipped, so the list can be
    // shorter than count.
    const DWORD count = key.GetSubKeyCount();
    for (DWORD i = 0; i < count; ++i) {
      char name[kPortNameSize];
      if (!key.EnumSubKey(i, name, sizeof name)) continue;
      ListedPort port{name, {}};
      if (withDescriptions) {
        try {
          CRegistryKey portKey(HKEY_LOCAL_MACHINE);
          // PortKeyPath throws for a name that is no port name. The catch below then leaves the
          // description empty but still lists the port.
          portKey.OpenKeyReadOnly(PortKeyPath(name).c_str());
          char description[kDescriptionSize];
          portKey.QueryString("Description", description, sizeof description);
          port.description = description;
        } catch (const CRuntimeError&) {
          // An unreadable description is the empty text.
        }
      }
      ports.push_back(std::move(port));
    }
  } catch (const CRuntimeError&) {
    // No Ports key: no ports.
  }
  return ports;
}

// Copies the strings from the buffer's end downwards, each just below the previous one.
class StringsFromTheEnd {
 public:
  // end_ starts at the buffer's end, and each Copy moves it down by the text's length plus one.
  // The fixed-size info structures fill from the start, so the two areas meet only when the buffer
  // is smaller than total, which EnumPorts checks first.
  explicit StringsFromTheEnd(LPBYTE end) : end_(end) {}
  LPSTR Copy(const std::string& text) {
    end_ -= text.size() + 1;
    std::memcpy(end_, text.c_str(), text.size() + 1);
    return reinterpret_cast<LPSTR>(end_);
  }

 private:
  LPBYTE end_;
};

}  // namespace

BOOL InitializeHeskPortMonitor(LPSTR registryRoot, LPMONITOR monitor) {
  // A root of 260 or more characters is refused here, before SetRegistryRoot could cut it short.
  if (registryRoot == nullptr || std::strlen(registryRoot) >= kRegistryRootLimit || monitor == nullptr) {
    LogMessage(2, "Registry root string is not initialized or too long!\r\n");
    return FALSE;
  }
  // The root is kept before the table is filled because every port operation builds its key paths
  // from it. The third and twelfth slots stay null.
  SetRegistryRoot(registryRoot);
  *monitor = MONITOR{Guarded<EnumPorts>::Call,      Guarded<OpenPort>::Call,   nullptr,
                     Guarded<StartDocPort>::Call,   Guarded<WritePort>::Call,  Guarded<ReadPort>::Call,
                     Guarded<EndDocPort>::Call,     Guarded<ClosePort>::Call,  Guarded<AddPort>::Call,
                     Guarded<ConfigurePort>::Call,  Guarded<DeletePort>::Call, nullptr,
                     Guarded<SetPortTimeOuts>::Call};
  return TRUE;
}

BOOL EnumPorts(LPSTR, DWORD level, LPBYTE ports, DWORD size, LPDWORD needed, LPDWORD returned) {
  // The outputs are zeroed first, so every early return reports nothing needed and nothing
  // returned.
  if (needed != nullptr) *needed = 0;
  if (returned != nullptr) *returned = 0;
  if (level != 1 && level != 2) {
    LogMessage(2, "Invalid Port Info Level (%d)!\r\n", static_cast<int>(level));
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  const std::vector<ListedPort> listed = ListPorts(level == 2);
  // With no ports the call gives TRUE with both counts 0, even when the buffer is null.
  if (listed.empty()) return TRUE;
  const std::string monitorText = LoadHeskPortString(IDS_MONITOR_NAME, kMonitorTextLength);

  DWORD total = 0;
  for (const auto& port : listed) {
    // For example, at level 2 a port "P1" with an empty description and the 17-character monitor
    // text needs 3 + sizeof(PORT_INFO_2A) + 18 + 1 bytes.
    total += static_cast<DWORD>(port.name.size() + 1);
    total += level == 1
                 ? static_cast<DWORD>(sizeof(PORT_INFO_1A))
                 : static_cast<DWORD>(sizeof(PORT_INFO_2A) + monitorText.size() + 1 + port.description.size() + 1);
  }
  // needed is set even when the call fails below, so the caller can call again with that size.
  if (needed != nullptr) *needed = total;
  if (ports == nullptr || size < total) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }

  // Entry i is the i-th structure from the buffer's start. Its strings are taken from the end
  // downwards.
  StringsFromTheEnd strings(ports + size);
  for (std::size_t i = 0; i < listed.size(); ++i) {
    if (level == 1) {
      reinterpret_cast<PORT_INFO_1A*>(ports)[i].pName = strings.Copy(listed[i].name);
    } else {
      PORT_INFO_2A& info = reinterpret_cast<PORT_INFO_2A*>(ports)[i];
      info.pPortName = strings.Copy(listed[i].name);
      info.pMonitorName = strings.Copy(monitorText);
      info.pDescription = strings.Copy(listed[i].description);
      info.fPortType = PORT_TYPE_WRITE;
      info.Reserved = 0;
    }
  }
  if (returned != nullptr) *returned = static_cast<DWORD>(listed.size());
  return TRUE;
}

// A null portName is allowed: AllocatePortRecord stores it as the empty name. The handle is the
// registered record's address.
BOOL OpenPort(LPSTR portName, HANDLE* port) {
  if (port == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *port = AllocatePortRecord(portName);
  if (*port == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  return TRUE;
}

// A handle that was never handed out, or was already closed, gives FALSE with
// ERROR_INVALID_HANDLE.
BOOL ClosePort(HANDLE port) { return FreePortRecord(port) ? TRUE : FALSE; }

BOOL AddPort(LPSTR server, HWND window, LPSTR) {
  if (IsRemote(server)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return AddPortDialog(window);
}

BOOL ConfigurePort(LPSTR server, HWND window, LPSTR portName) {
  if (IsRemote(server)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // The configuration is read only to learn whether the port's key can be read, and it is freed at
  // once.
  auto* config = new (std::nothrow) HeskPortConfig;
  if (config == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  const bool read = ReadPortConfig(portName, *config);
  delete config;
  // The message appears whatever the read gave, and the return value then reports the read.
  MessageBoxA(window, "There is nothing to be configured now!", "Hesk Port Configuration", MB_OK);
  return read ? TRUE : FALSE;
}

BOOL DeletePort(LPSTR server, HWND, LPSTR portName) {
  if (IsRemote(server)) return FALSE;
  // A name that is no port would name the Ports key itself or a key below another.
  if (portName == nullptr || !platform::IsMonitorPortName(portName)) {
    SetLastError(ERROR_INVALID_NAME);
    return FALSE;
  }
  try {
    CRegistryKey key(HKEY_LOCAL_MACHINE);
    key.OpenKey(PortsKeyPath().c_str());
    // Only the port's own subkey below Ports is deleted, since the name was checked above.
    key.DeleteKey(portName);
  } catch (const CRuntimeError&) {
    // Registry failures are the spooler's no concern: the port counts as deleted.
  }
  // The result is TRUE even when the key was missing or could not be deleted.
  return TRUE;
}

// The call only checks the handle. The timeouts are not used.
BOOL SetPortTimeOuts(HANDLE port, LPCOMMTIMEOUTS, DWORD) { return LockPortRecord(port) != nullptr ? TRUE : FALSE; }

BOOL ReadPort(HANDLE port, LPBYTE, DWORD, LPDWORD read) {
  HeskPortRecord* record = LockPortRecord(port);
  if (record == nullptr) return FALSE;
  if (read != nullptr) *read = 0;
  // ReadPort waits a second and always fails with *read set to 0. childEnded only picks the
  // wording of the logged line.
  Sleep(1000);
  char line[128];
  std::snprintf(line, sizeof line, "ReadPort: returning FALSE. Process %s",
                record->childEnded ? "has an ERROR." : "is OK.");
  LogMessage(0, "(%s) %s\r\n", record->portName, line);
  LogMessage(0, "(%s) %s\r\n", record->portName,
             "ReadPort: You must disable bi-directionalprinter support for this printer");
  return FALSE;
}
