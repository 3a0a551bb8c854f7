// The add-port dialog (dialog 101, "Add Hesk Port") behind AddPort, and the
// port lookup it uses.
#pragma once
#include <string>

#include "platform/types.h"

// Whether the spooler lists a port of that name (compared without case).
bool PortExists(const char* portName);

// What the dialog gives back: the button (IDOK, IDCANCEL) and the name entered.
struct AddPortDialogAnswer {
  int button;
  std::string portName;
};
using AddPortDialogFunction = AddPortDialogAnswer (*)(win::HWND owner, const std::string& proposal);
// Replaces the dialog (for tests); returns the previous one. Without a
// replacement there is no dialog on this platform: a message box shows the
// proposed name, and OK takes it as entered.
AddPortDialogFunction SetAddPortDialog(AddPortDialogFunction dialog);

// Proposes a free "PPT<n>:" name, asks for the name until a free one is
// accepted and writes the new port's configuration with all defaults.
win::BOOL AddPortDialog(win::HWND owner);
