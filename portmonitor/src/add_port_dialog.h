// The add-port dialog (dialog 101, "Add Hesk Port") behind AddPort, and the
// port lookup it uses.
#pragma once
#include <string>

#include "platform/types.h"

// Whether the spooler lists a port of that name (compared without case).
bool PortExists(const char* portName);

// Proposes a free "PPT<n>:" name, asks for the name until a free one is
// accepted and writes the new port's configuration with all defaults.
win::BOOL AddPortDialog(win::HWND owner);
