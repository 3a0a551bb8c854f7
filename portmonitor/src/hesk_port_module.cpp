/*
 * Holds the module's shared state: the registry root that InitializeMonitorEx copies in, from
 * which the Ports key and each port's key path are built, plus the log file, the log threshold and
 * a built-in string table. HeskPortLibraryEntry chooses the log folder and sets the log file.
 * ApplyHeskPortLogLevel reads the threshold from the current user's key. SetRegistryRoot must run
 * before any path is built: with the root still empty, PortsKeyPath gives just "\Ports".
 */
#include "hesk_port_module.h"

#include <cstdio>
#include <cstring>

#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "support/registry_key.h"
#include "support/runtime_error.h"
#include "support/support_log.h"
#include "support/sys_utils.h"

using namespace win;

namespace {

// Written by the entry and InitializeMonitorEx before the spooler calls any
// port operation, read afterwards.
char g_registryRoot[kRegistryRootLimit] = "";

}  // namespace

void HeskPortLibraryEntry() {
  try {
    // Versions below 600, as GetWinNTVersion reports them, use the common application-data
    // subfolder, and later ones use the common documents subfolder.
    CHeapString folder = GetWinNTVersion() < 600 ? GetCommonAppDataSubfolder("Ulmer", "HeskPort")
                                                 : GetCommonDocumentsSubfolder("Ulmer", "HeskPort");
    // An empty folder leaves the log file unset. Otherwise the two Appends add "HeskPort.log"
    // straight after the folder text as it stands.
    if (folder.GetLength() > 0) {
      folder.Append("HeskPort");
      folder.Append(".log");
      SetLogFileName(folder.GetText());
    }
  } catch (...) {
    // The entry never fails: without a folder the monitor runs without a log.
  }
}

const char* GetRegistryRoot() { return g_registryRoot; }

// snprintf cuts a root of 260 characters or more to 259, and a null root becomes the empty text.
// InitializeHeskPortMonitor already refuses such roots before calling this.
void SetRegistryRoot(const char* root) { std::snprintf(g_registryRoot, sizeof g_registryRoot, "%s", root ? root : ""); }

std::string PortsKeyPath() { return std::string(g_registryRoot) + "\\Ports"; }

std::string PortKeyPath(const char* portName) {
  // The name is checked before it is joined, so only an accepted port name becomes the last part
  // of the key path.
  if (portName == nullptr || !platform::IsMonitorPortName(portName)) {
    SetLastError(ERROR_INVALID_NAME);
    throw CRuntimeError("Invalid port name.");
  }
  return PortsKeyPath() + "\\" + portName;
}

void ApplyHeskPortLogLevel() {
  try {
    CRegistryKey key(HKEY_CURRENT_USER);
    key.OpenKeyReadOnly(kHeskPortUserKey);
    // The value is cast to signed so that a stored value with the top bit set clamps to 0 rather
    // than 3. For example, 7 becomes 3, and 0xFFFFFFFF becomes -1 and then 0.
    auto level = static_cast<LONG>(key.QueryDWORD("LogLevel", 2));
    SetLogThreshold(level < 0 ? 0 : level > 3 ? 3 : level);
  } catch (const CRuntimeError&) {
    // No key: the threshold stays as it was.
  }
}

// An id that is not listed gives the empty text. substr cuts the text to maxChars, so EnumPorts'
// limit of 63 keeps "Hesk Port Monitor" whole.
std::string LoadHeskPortString(UINT id, std::size_t maxChars) {
  const char* text = "";
  switch (id) {
    case IDS_MONITOR_NAME:
      text = "Hesk Port Monitor";
      break;
    case IDS_MONITOR_TITLE:
      text = "Hesk Port Monitor";
      break;
    case IDS_ADD_PORT:
      text = "Add Hesk Port";
      break;
    case IDS_PORT_IN_USE:
      text = "Port \"%s\" is already used.  Please select a unique port name";
      break;
  }
  return std::string(text).substr(0, maxChars);
}
