// The support report that "Send Log Data" writes once at the head of the
// per-user log: system figures, the product's registry entries, the port's
// command, the autostart entry, the program files and both printers' device
// capabilities. It never holds the database password or connection string.
#pragma once
#include <string>

#include "config_program.h"
#include "platform/system.h"

namespace sparlo_config {

// Nothing when the log already begins with a report or has no name. The
// report and the old log go to a temporary file that replaces the log in
// one step, so a failure loses nothing. False when the log was not replaced.
bool WriteSupportReport(const TConfigProgram& program);

// The printer's port (level 2); empty when it cannot be opened.
std::string GetPrinterPortName(const std::string& printer);
// The name of the reported Windows version: "Win95" to "WinVista", else
// "Unknown".
std::string OsName(const win::OSVERSIONINFOA& version);
// " (missing)" for a folder that does not exist.
std::string MissingFolderSuffix(const std::string& folder);
// "1023 Bytes", "1.5 KB", "2 MB", "3.25 GB".
std::string FormatSize(unsigned long long n);

}  // namespace sparlo_config
