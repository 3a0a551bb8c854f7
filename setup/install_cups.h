// The CUPS side of an installation: the backend "tovik-sparlo" in the
// scheduler's backend folder, with the record of the machine root whose
// virtual printer it serves beside it, and the queue Tovik_Sparlo
// ("Tovik Sparlo") on that backend with our PostScript printer description,
// added over IPP to the scheduler libcups chooses.
#pragma once
#include <string>

namespace setup {

// Where CUPS looks for the backends of the system's scheduler.
constexpr const char* kSystemBackendFolder = "/usr/lib/cups/backend";

// Installs the backend from `sourceFolder` (the built programs) into
// `backendFolder` for the machine root `machineRoot` (an absolute path) and
// adds or replaces the queue. The installation's programs must be in the
// machine root already. Throws std::runtime_error with the reason.
void InstallCups(const std::string& sourceFolder, const std::string& backendFolder, const std::string& machineRoot);

// Removes the queue and the backend when the backend folder's record names
// `machineRoot`; false (and nothing changed) when it names another root or
// there is none. Throws, having changed nothing, when the scheduler cannot
// remove the queue.
bool UninstallCups(const std::string& backendFolder, const std::string& machineRoot);

}  // namespace setup
