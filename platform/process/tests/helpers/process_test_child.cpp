// A child program for the process and sync tests. The first argument picks
// what it does:
//   echo CODE          copies standard input to standard output, writes
//                      "to stderr\n" to standard error, exits with CODE
//   args               writes each further argument followed by a NUL, then
//                      its GetCommandLineA() text
//   env NAME           writes the value of NAME, or "<unset>"
//   cwd                writes its current folder
//   wait               reads standard input to its end, exits 0
//   eat MB             takes MB megabytes of memory and writes into all of
//                      it, writes "ate\n", reads standard input to its end,
//                      exits 0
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
//   pending-signal LINE
//                      catches SIGHUP, SIGINT and SIGTERM, starts LINE as a
//                      child that ends with it, in the folder "/", and sends
//                      that child SIGHUP while it changes to the folder (a
//                      seccomp listener holds the call): writes "no seccomp",
//                      "a handler ran in the child", "ended by signal N" or
//                      "exit code N"
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <stddef.h>
#include <stdio_ext.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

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

// The process a handler of ours ran in: a child that shares our memory
// until its program runs writes its own.
std::atomic<long> g_handlerRanIn{0};

void NoteHandler(int) { g_handlerRanIn = syscall(SYS_getpid); }

// What "eat" took, where the compiler cannot drop it.
char* volatile g_eaten = nullptr;

// Holds every chdir of this thread and its children on a listener, which
// sends the caller SIGHUP and lets the call go on. The listener, or -1.
int HoldChdirWithSighup(std::thread& supervisor) {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_chdir, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return -1;
  const int listener =
      static_cast<int>(syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &program));
  if (listener < 0) return -1;
  supervisor = std::thread([listener] {
    seccomp_notif request;
    std::memset(&request, 0, sizeof request);
    if (ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, &request) != 0) return;
    kill(static_cast<pid_t>(request.pid), SIGHUP);
    seccomp_notif_resp response;
    std::memset(&response, 0, sizeof response);
    response.id = request.id;
    response.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
    ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, &response);
  });
  return listener;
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
  if (mode == "eat" && argc == 3) {
    const std::size_t bytes = std::strtoul(argv[2], nullptr, 10) << 20;
    g_eaten = static_cast<char*>(std::malloc(bytes));
    if (g_eaten == nullptr) return 102;
    std::memset(g_eaten, 1, bytes);
    Out("ate\n");
    DrainInput(false);
    std::free(g_eaten);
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
  if (mode == "pending-signal" && argc == 3) {
    struct sigaction caught {};
    caught.sa_handler = NoteHandler;
    for (int signal : {SIGHUP, SIGINT, SIGTERM}) sigaction(signal, &caught, nullptr);
    std::thread supervisor;
    const int listener = HoldChdirWithSighup(supervisor);
    if (listener < 0) return Out("no seccomp"), 0;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;  // all null: /dev/null
    PROCESS_INFORMATION info{};
    std::string line = argv[2];
    const BOOL started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, platform::CREATE_ENDS_WITH_STARTER,
                                        nullptr, "/", &startup, &info);
    supervisor.join();
    if (g_handlerRanIn != 0 && g_handlerRanIn != syscall(SYS_getpid)) return Out("a handler ran in the child"), 0;
    if (!started) return Out("not started: " + std::to_string(GetLastError())), 0;
    WaitForSingleObject(info.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(info.hProcess, &code);
    const int signal = platform::EndingSignal(info.hProcess);
    Out(signal != 0 ? "ended by signal " + std::to_string(signal) : "exit code " + std::to_string(code));
    return 0;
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
