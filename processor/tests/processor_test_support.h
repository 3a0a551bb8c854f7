// Registry fixtures and Ghostscript installations for the processor's tests.
#pragma once
#include <string>
#include <vector>

#include "platform/registry.h"

namespace processor_test {

void SetString(win::HKEY root, const std::string& key, const char* name, const std::string& value,
               win::DWORD type = win::REG_SZ);
void SetNumber(win::HKEY root, const std::string& key, const char* name, win::DWORD value);

// The Ghostscript key that is looked for first, pointing at a program file.
constexpr const char* kGhostscriptKey = "SOFTWARE\\GPL\\Ghostscript\\8.54";
void InstallGhostscriptKey(const char* keyPath, const std::string& gsDll, const std::string& gsLib);
// Debian's Ghostscript: GS_DLL is the program /usr/bin/gs, GS_LIB its
// initialisation and library folders.
void InstallDebianGhostscript();
// The test helper fake_gs as the program "gs" in a folder of the machine
// root; returns that folder (with a trailing separator).
std::string InstallFakeGhostscript(const std::string& root);

// The lines of the log without their date and time prefix.
std::vector<std::string> LogLines(const std::string& logFile);
// Arguments recorded by fake_gs (FAKE_GS_ARGS).
std::vector<std::string> RecordedArguments(const std::string& file);

}  // namespace processor_test
