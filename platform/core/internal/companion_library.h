// Libraries of the platform that it loads itself, from its own folder, on
// the first call that needs them (text, the print service): they bring in
// stacks of dependencies that most programs never use. Each hands out one
// table of functions through its only export, `extern "C" const void*
// Name()` (called through exactly that type), checked by version.
#pragma once
#include <string>

namespace platform {

// The table that `exportName` of `file` returns, when its first member (an
// unsigned version) equals `version`; null with the reason in `problem`.
// The library stays loaded for the life of the process.
const void* LoadCompanionTable(const char* file, const char* exportName, unsigned version, std::string& problem);

template <class Table>
const Table* LoadCompanion(const char* file, const char* exportName, unsigned version, std::string& problem) {
  return static_cast<const Table*>(LoadCompanionTable(file, exportName, version, problem));
}

}  // namespace platform
