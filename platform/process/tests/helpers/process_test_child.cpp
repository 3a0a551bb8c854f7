// A child program for the process and sync tests. The first argument picks
// what it does:
//   echo CODE          copies standard input to standard output, writes
//                      "to stderr\n" to standard error, exits with CODE
//   args               writes each further argument followed by a NUL, then
//                      its GetCommandLineA() text
//   env NAME           writes the value of NAME, or "<unset>"
//   cwd                writes its current folder
//   wait               reads standard input to its end, exits 0
//   signal             ends by SIGTERM
//   run LINE           starts LINE (inheriting the standard handles), waits,
//                      exits with its exit code
//   orphan LINE        starts LINE, writes its pid, exits 0 at once
//   hold-mutex NAME release|keep
//                      creates the named mutex owned, writes "owned" or
//                      "existed", reads standard input to its end, then
//                      releases the mutex or ends while owning it
//   try-mutex NAME     waits 0 ms for the named mutex, writes the result,
//                      releases it when taken
//   stdio N            writes N bytes through the C library's standard output
//                      in pieces of 100, then how many of them still wait in
//                      its buffer to standard error, and exits
#include <signal.h>
#include <stdio_ext.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/errors.h"
#include "platform/file.h"
#include "platform/handle.h"
#include "platform/process.h"
#include "platform/sync.h"

using namespace win;

namespace {

void Write(HANDLE h, const std::string& text) {
  DWORD written = 0;
  WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

void Out(const std::string& text) { Write(GetStdHandle(STD_OUTPUT_HANDLE), text); }

// Reads standard input to its end; with `copy` writes it to standard output.
void DrainInput(bool copy) {
  char buffer[4096];
  DWORD read = 0;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &read, nullptr) && read > 0)
    if (copy) Out(std::string(buffer, read));
}

bool Start(const std::string& line, PROCESS_INFORMATION& info) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  std::string mutableLine = line;
  return CreateProcessA(nullptr, mutableLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 100;
  const std::string mode = argv[1];
  if (mode == "echo" && argc == 3) {
    DrainInput(true);
    Write(GetStdHandle(STD_ERROR_HANDLE), "to stderr\n");
    return std::atoi(argv[2]);
  }
  if (mode == "args") {
    for (int i = 2; i < argc; ++i) Out(std::string(argv[i]) + '\0');
    Out(GetCommandLineA());
    return 0;
  }
  if (mode == "stdio" && argc == 3) {
    const std::string piece(100, 's');
    for (long left = std::atol(argv[2]); left > 0; left -= 100)
      std::fwrite(piece.data(), 1, left < 100 ? left : 100, stdout);
    Write(GetStdHandle(STD_ERROR_HANDLE), std::to_string(__fpending(stdout)));
    return 0;  // the rest leaves as the program ends
  }
  if (mode == "env" && argc == 3) {
    const char* value = std::getenv(argv[2]);
    Out(value ? value : "<unset>");
    return 0;
  }
  if (mode == "cwd") {
    char folder[PATH_MAX];
    Out(getcwd(folder, sizeof folder) ? folder : "?");
    return 0;
  }
  if (mode == "wait") {
    DrainInput(false);
    return 0;
  }
  if (mode == "signal") {
    raise(SIGTERM);
    return 0;
  }
  if ((mode == "run" || mode == "orphan") && argc == 3) {
    PROCESS_INFORMATION info{};
    if (!Start(argv[2], info)) return 200 + static_cast<int>(GetLastError() % 50);
    DWORD code = 0;
    if (mode == "orphan") {
      Out(std::to_string(info.dwProcessId));
    } else {
      WaitForSingleObject(info.hProcess, INFINITE);
      GetExitCodeProcess(info.hProcess, &code);
    }
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return static_cast<int>(code);
  }
  if (mode == "hold-mutex" && argc == 4) {
    HANDLE mutex = CreateMutexA(nullptr, TRUE, argv[2]);
    if (mutex == nullptr) return 101;
    Out(GetLastError() == ERROR_ALREADY_EXISTS ? "existed\n" : "owned\n");
    DrainInput(false);
    if (std::string(argv[3]) == "release") ReleaseMutex(mutex);
    CloseHandle(mutex);  // an owner keeps its mutex until it ends
    return 0;
  }
  if (mode == "try-mutex" && argc == 3) {
    HANDLE mutex = CreateMutexA(nullptr, FALSE, argv[2]);
    if (mutex == nullptr) return 101;
    DWORD result = WaitForSingleObject(mutex, 0);
    Out(std::to_string(result));
    if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED) ReleaseMutex(mutex);
    CloseHandle(mutex);
    return 0;
  }
  return 100;
}
