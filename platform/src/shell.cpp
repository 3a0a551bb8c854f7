/*
 * ShellExecuteA accepts only the "open" verb or a null verb, and only on a path that exists. It
 * starts an opener program through CreateProcessA with the file as its one argument, in the given
 * directory, and never waits for it. The opener is $SPARLO_OPENER when that is set and non-empty,
 * otherwise the registry's REG_SZ "Opener" value, otherwise xdg-open. Results are error codes
 * packed into an HINSTANCE.
 */
#include "platform/shell.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/errors.h"
#include "platform/file.h"
#include "platform/handle.h"
#include "platform/process.h"
#include "platform/registry.h"

namespace win {
namespace {

HINSTANCE Result(std::uintptr_t code) { return reinterpret_cast<HINSTANCE>(code); }

std::string ConfiguredOpener() {
  if (const char* opener = std::getenv("SPARLO_OPENER"); opener && *opener) return opener;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tovik\\Platform", 0, KEY_READ, &key) == ERROR_SUCCESS) {
    char buffer[MAX_PATH] = "";
    // One byte is held back and the buffer starts zeroed, so a stored string without a terminator
    // still ends in NUL.
    DWORD size = sizeof buffer - 1, type = 0;
    LONG rc = RegQueryValueExA(key, "Opener", nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size);
    RegCloseKey(key);
    if (rc == ERROR_SUCCESS && type == REG_SZ && buffer[0]) return buffer;
  }
  return "xdg-open";
}

}  // namespace

HINSTANCE ShellExecuteA(HWND, LPCSTR verb, LPCSTR file, LPCSTR, LPCSTR directory, INT) {
  if (verb != nullptr && std::strcmp(verb, "open") != 0) return Result(SE_ERR_NOASSOC);
  if (file == nullptr || GetFileAttributesA(file) == INVALID_FILE_ATTRIBUTES) return Result(SE_ERR_FNF);
  std::string commandLine = JoinCommandLine({ConfiguredOpener(), file});
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, directory, &startup,
                      &process))
    return Result(SE_ERR_NOASSOC);
  // The opener runs on its own; nobody waits for it.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // Following ShellExecute's convention, any value above 32 reports success.
  return Result(42);
}

}  // namespace win
