// Keeps the shared branding and link file up to date from "DownloadUrl":
// fetched over https only (certificates verified, at most 1 MB) under a
// unique temporary name, and moved over the shared file in one step only
// when it is an enciphered file of a newer version.
#pragma once
#include <string>

#include "config_program.h"

namespace sparlo_config {

// True when a newer file replaced the shared one. A "file:" location is
// read from the disk (for tests and local mirrors).
bool DownloadProductSettingsFile(const TConfigProgram& program, const std::string& downloadUrl);

}  // namespace sparlo_config
