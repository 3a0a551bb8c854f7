// The monitor's module state: the registry root the spooler passes to
// InitializeMonitorEx, the log (file and threshold) and the string resources.
#pragma once
#include <cstddef>
#include <string>

#include "platform/types.h"

constexpr std::size_t kRegistryRootLimit = 260;  // a root this long or longer is refused
constexpr const char* kHeskPortUserKey = "SOFTWARE\\Ulmer\\HeskPort";

// The library entry: the log goes to "HeskPort.log" in the monitor's data
// folder. Never fails.
void HeskPortLibraryEntry();

const char* GetRegistryRoot();
void SetRegistryRoot(const char* root);
// "<root>\Ports", and "<root>\Ports\<port>" below HKEY_LOCAL_MACHINE; a name
// that is no port name (platform::IsMonitorPortName) throws CRuntimeError
// with ERROR_INVALID_NAME as the last error.
std::string PortsKeyPath();
std::string PortKeyPath(const char* portName);

// HeskPortLogLevel: the threshold from the current user's "LogLevel" (2 when
// missing, kept when the key cannot be opened), clamped to 0..3.
void ApplyHeskPortLogLevel();

// The string resources: 1 and 2 the monitor's name, 3 the add-port caption,
// 4 the message for a port name in use (a format with one %s).
constexpr win::UINT IDS_MONITOR_NAME = 1;
constexpr win::UINT IDS_MONITOR_TITLE = 2;
constexpr win::UINT IDS_ADD_PORT = 3;
constexpr win::UINT IDS_PORT_IN_USE = 4;
// The text cut to at most `maxChars` characters.
std::string LoadHeskPortString(win::UINT id, std::size_t maxChars);
