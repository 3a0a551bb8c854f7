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
constexpr std::size_t kMaxPortName = 63;
// Each round the user either takes a free name or gives up; the bound keeps a
// dialog that answers without a user from asking forever.
constexpr int kMaxRounds = kLastProposal + 1;

AddPortDialogAnswer MessageBoxDialog(HWND owner, const std::string& proposal) {
  const std::string text = "Port Name: " + proposal;
  const std::string caption = LoadHeskPortString(IDS_ADD_PORT, 255);
  const int button = MessageBoxA(owner, text.c_str(), caption.c_str(), MB_OKCANCEL | MB_SETFOREGROUND);
  return {button == IDOK ? IDOK : IDCANCEL, proposal};
}

AddPortDialogFunction g_dialog = MessageBoxDialog;

std::string ProposePortName() {
  char name[16] = "";
  for (int n = 1; n <= kLastProposal; ++n) {
    std::snprintf(name, sizeof name, "PPT%d:", n);
    if (!PortExists(name)) break;
  }
  return name;  // the last one tried when all are taken
}

bool EqualNoCase(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  return *a == *b;
}

}  // namespace

AddPortDialogFunction SetAddPortDialog(AddPortDialogFunction dialog) {
  AddPortDialogFunction previous = g_dialog;
  g_dialog = dialog != nullptr ? dialog : MessageBoxDialog;
  return previous;
}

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
  for (int round = 0; round < kMaxRounds; ++round) {
    AddPortDialogAnswer answer = g_dialog(owner, proposal);
    if (answer.button != IDOK) {
      SetLastError(ERROR_CANCELLED);
      return FALSE;
    }
    std::string name = answer.portName.substr(0, kMaxPortName);
    // An empty name or one with a key separator would write into the
    // Ports key itself or below another port.
    if (name.empty() || name.find('\\') != std::string::npos) {
      SetLastError(ERROR_INVALID_NAME);
      return FALSE;
    }
    if (name.back() != ':') name = name.substr(0, kMaxPortName - 1) + ':';
    if (!PortExists(name.c_str())) {
      std::snprintf(config.portName, sizeof config.portName, "%s", name.c_str());
      return WritePortConfig(config) ? TRUE : FALSE;
    }
    char text[512];
    std::snprintf(text, sizeof text, LoadHeskPortString(IDS_PORT_IN_USE, 255).c_str(), name.c_str());
    const std::string caption = LoadHeskPortString(IDS_ADD_PORT, 255);
    if (MessageBoxA(owner, text, caption.c_str(), MB_OKCANCEL) != IDOK) {
      SetLastError(ERROR_CANCELLED);
      return FALSE;
    }
    proposal = ProposePortName();
  }
  SetLastError(ERROR_ALREADY_EXISTS);
  return FALSE;
}
