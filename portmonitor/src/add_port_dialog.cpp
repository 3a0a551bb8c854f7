/*
 * Runs the add-port dialog. It proposes the first PPT<n>: name the spooler does not list, asks for
 * a name, appends a missing colon and validates it. When the name is free, it writes a default
 * configuration under that name. A taken name shows a message: OK starts another round with a
 * fresh proposal, and Cancel ends with ERROR_CANCELLED. PortExists asks EnumPortsA once for the
 * buffer size and once for the level-1 list, then compares names regardless of case.
 */
#include "add_port_dialog.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "hesk_port_config.h"
#include "hesk_port_module.h"
#include "platform/errors.h"
#include "platform/msgbox.h"
#include "platform/spooler.h"
#include "support/support_log.h"

using namespace win;

namespace {

constexpr int kLastProposal = 99;
constexpr std::size_t kMaxPortName = platform::kMaxMonitorPortName;  // what EnumPorts can list
// Each round the user either takes a free name or gives up; the bound keeps a
// dialog that answers without a user from asking forever.
constexpr int kMaxRounds = kLastProposal + 1;

std::string ProposePortName() {
  char name[16] = "";
  // With PPT1: and PPT2: listed, the loop stops at PPT3:.
  for (int n = 1; n <= kLastProposal; ++n) {
    std::snprintf(name, sizeof name, "PPT%d:", n);
    if (!PortExists(name)) break;
  }
  return name;  // the last one tried when all are taken
}

bool EqualNoCase(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  // Both strings must end together, so PPT1 does not equal PPT1:.
  return *a == *b;
}

}  // namespace

bool PortExists(const char* portName) {
  DWORD needed = 0, returned = 0;
  if (!EnumPortsA(nullptr, 1, nullptr, 0, &needed, &returned) && GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
    LogLastError(nullptr, 0, 2);
    return false;
  }
  std::vector<BYTE> buffer;
  try {
    buffer.resize(needed);
  } catch (const std::bad_alloc&) {
    LogMessage(2, "GlobalAlloc() failed!\r\n");
    return false;
  }
  if (needed > 0 && !EnumPortsA(nullptr, 1, buffer.data(), needed, &needed, &returned)) {
    LogLastError(nullptr, 0, 2);
    return false;
  }
  const auto* ports = reinterpret_cast<const PORT_INFO_1A*>(buffer.data());
  for (DWORD i = 0; i < returned; ++i)
    if (ports[i].pName != nullptr && EqualNoCase(ports[i].pName, portName)) return true;
  return false;
}

BOOL AddPortDialog(HWND owner) {
  HeskPortConfig config;
  InitPortConfig(config);
  std::string proposal = ProposePortName();
  const std::string caption = LoadHeskPortString(IDS_ADD_PORT, 255);
  for (int round = 0; round < kMaxRounds; ++round) {
    // Dialog 101: the port name in its edit field, OK, Cancel (and Help, which does nothing).
    std::string name = proposal;
    if (platform::InputBox(owner, "Port Name", caption.c_str(), name, kMaxPortName) != IDOK) {
      SetLastError(ERROR_CANCELLED);
      return FALSE;
    }
    // The name is cut to kMaxPortName - 1 characters before the colon is added, so it stays within
    // kMaxPortName. LPTX becomes LPTX:, and an empty name is left to IsMonitorPortName.
    if (!name.empty() && name.back() != ':') name = name.substr(0, kMaxPortName - 1) + ':';
    if (!platform::IsMonitorPortName(name)) {
      SetLastError(ERROR_INVALID_NAME);
      return FALSE;
    }
    if (!PortExists(name.c_str())) {
      std::snprintf(config.portName, sizeof config.portName, "%s", name.c_str());
      // config still holds the defaults from InitPortConfig; only the port name is set.
      return WritePortConfig(config) ? TRUE : FALSE;
    }
    char text[512];
    std::snprintf(text, sizeof text, LoadHeskPortString(IDS_PORT_IN_USE, 255).c_str(), name.c_str());
    if (MessageBoxA(owner, text, caption.c_str(), MB_OKCANCEL) != IDOK) {
      SetLastError(ERROR_CANCELLED);
      return FALSE;
    }
    proposal = ProposePortName();
  }
  SetLastError(ERROR_ALREADY_EXISTS);
  return FALSE;
}
