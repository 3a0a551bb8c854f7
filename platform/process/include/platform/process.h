// Processes and threads: Windows command lines (split into argv by Windows'
// rules and run without a shell), redirected standard handles, waits (see
// handle.h), exit codes, process snapshots and termination.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace win {

constexpr DWORD STILL_ACTIVE = 259;

constexpr DWORD STARTF_USESHOWWINDOW = 0x00000001;
constexpr DWORD STARTF_USESTDHANDLES = 0x00000100;
constexpr WORD SW_HIDE = 0;
constexpr WORD SW_SHOWNORMAL = 1;
constexpr WORD SW_SHOW = 5;
constexpr WORD SW_SHOWMINIMIZED = 2;
constexpr WORD SW_SHOWMAXIMIZED = 3;
constexpr WORD SW_SHOWMINNOACTIVE = 7;

// A program that has nothing of its starter's console: here it starts in a
// session of its own (so that whatever ends the starter's process group,
// such as the end of a print job, does not end it), its standard handles
// not given by STARTF_USESTDHANDLES are the null device, and it inherits no
// other descriptor but those the C run time's table in STARTUPINFOA names.
constexpr DWORD DETACHED_PROCESS = 0x00000008;
constexpr DWORD CREATE_NEW_CONSOLE = 0x00000010;
// The child leads a process group of its own (the process group of Linux),
// so that whatever it starts can be reached with it.
constexpr DWORD CREATE_NEW_PROCESS_GROUP = 0x00000200;
constexpr DWORD CREATE_NO_WINDOW = 0x08000000;
constexpr DWORD NORMAL_PRIORITY_CLASS = 0x00000020;

constexpr DWORD STD_INPUT_HANDLE = static_cast<DWORD>(-10);
constexpr DWORD STD_OUTPUT_HANDLE = static_cast<DWORD>(-11);
constexpr DWORD STD_ERROR_HANDLE = static_cast<DWORD>(-12);

struct STARTUPINFOA {
  DWORD cb;
  LPSTR lpReserved;
  LPSTR lpDesktop;
  LPSTR lpTitle;
  DWORD dwX, dwY, dwXSize, dwYSize, dwXCountChars, dwYCountChars, dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
};

struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};

// The C run time's descriptor table in STARTUPINFOA (cbReserved2, lpReserved2).
constexpr BYTE FOPEN = 0x01;
constexpr BYTE FPIPE = 0x08;
constexpr int kMaxInheritedDescriptors = 64;

// Anonymous pipe: two file handles (ReadFile/WriteFile, file.h).
BOOL CreatePipe(HANDLE* readPipe, HANDLE* writePipe, LPSECURITY_ATTRIBUTES attributes, DWORD size);

constexpr DWORD DUPLICATE_CLOSE_SOURCE = 0x00000001;
constexpr DWORD DUPLICATE_SAME_ACCESS = 0x00000002;
// Another handle to an object of this process, for this process only (both
// process handles GetCurrentProcess()); a child gets it only when it is
// handed over, inheritable or not. A pipe end gets a descriptor of its own,
// which fails as Windows does when the process has none left
// (ERROR_TOO_MANY_OPEN_FILES); any other object another reference.
// DUPLICATE_CLOSE_SOURCE closes the source in every case.
BOOL DuplicateHandle(HANDLE sourceProcess, HANDLE source, HANDLE targetProcess, HANDLE* target, DWORD access,
                     BOOL inheritHandle, DWORD options);

// Starts a program. applicationName may be null: the program is then the
// first argument of commandLine, looked up as Windows would (as given, then in
// the folder of the calling program, then on PATH). The command line is split
// by Windows' rules and passed as argv; no shell is involved. With
// STARTF_USESTDHANDLES the child's standard handles are the given ones (null
// means /dev/null). Further handles reach the child as the C run time passes
// them: cbReserved2 and lpReserved2 hold its descriptor table (a 32-bit count
// n, n flag bytes, n handles); each entry from 3 on whose flags have FOPEN
// becomes the child's descriptor of that number (0 to 2 stay the standard
// handles). environment: a Windows environment block (NAME=VALUE\0...\0\0)
// or null for the caller's. The returned thread handle stands for the child's
// main thread and is signalled with the process.
BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                    LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                    LPVOID environment, LPCSTR currentDirectory, STARTUPINFOA* startupInfo,
                    PROCESS_INFORMATION* processInformation);

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
// Console programs have no input queue: a started process counts as idle at
// once (0); WAIT_FAILED for a handle that is no process.
DWORD WaitForInputIdle(HANDLE process, DWORD milliseconds);
BOOL TerminateProcess(HANDLE process, UINT exitCode);
HANDLE GetCurrentProcess();
DWORD GetCurrentProcessId();
DWORD GetCurrentThreadId();
HANDLE OpenProcess(DWORD access, BOOL inheritHandle, DWORD processId);
[[noreturn]] void ExitProcess(UINT exitCode);
HANDLE GetStdHandle(DWORD which);
LPSTR GetCommandLineA();

constexpr DWORD PROCESS_TERMINATE = 0x0001;
constexpr DWORD PROCESS_QUERY_INFORMATION = 0x0400;
constexpr DWORD SYNCHRONIZE = 0x00100000;
constexpr DWORD PROCESS_ALL_ACCESS = 0x001FFFFF;

// Threads.
using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID);
HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD creationFlags, LPDWORD threadId);
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);

// Process snapshots (Toolhelp32), from /proc.
constexpr DWORD TH32CS_SNAPPROCESS = 0x00000002;
struct PROCESSENTRY32 {
  DWORD dwSize;
  DWORD cntUsage;
  DWORD th32ProcessID;
  ULONG_PTR th32DefaultHeapID;
  DWORD th32ModuleID;
  DWORD cntThreads;
  DWORD th32ParentProcessID;
  LONG pcPriClassBase;
  DWORD dwFlags;
  CHAR szExeFile[MAX_PATH];  // the executable's file name without folder
};
HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD processId);
BOOL Process32First(HANDLE snapshot, PROCESSENTRY32* entry);
BOOL Process32Next(HANDLE snapshot, PROCESSENTRY32* entry);

// Windows' command-line rules (CommandLineToArgvW): splits a command line
// into arguments; the first argument (the program) follows the simpler rule
// of the program name.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);
// The inverse: quotes each argument so that SplitCommandLine gives it back.
std::string JoinCommandLine(const std::vector<std::string>& arguments);
// One argument always in double quotes, escaped so that SplitCommandLine
// gives it back (for a switch whose value is written quoted: -sX="...").
std::string QuotedCommandLineArgument(std::string_view argument);

}  // namespace win

namespace platform {

// A creation flag of this platform for CreateProcessA: the child is ended
// (killed) when the thread that started it ends, as the processes of a job
// object with JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE end with its last handle on
// Windows. For a child whose work is lost without its starter: a print
// job's processor, the processor's Ghostscript.
constexpr win::DWORD CREATE_ENDS_WITH_STARTER = 0x40000000;

// Large blocks that the process frees stay mapped for its next ones, instead
// of going back to the system at once: a program that takes page-sized
// buffers again and again (one bitmap a printed page) would otherwise pay
// for fresh memory every time.
void KeepFreedMemory();

// Whether a child started by CreateProcessA has ended killed by a signal
// (SIGKILL from anyone, TerminateProcess included, or a crash) instead of
// exiting: such a program said nothing of why it ended, whatever it wrote
// before. False while it runs and for a process that is not our child.
bool EndedBySignal(win::HANDLE process);
// The signal that killed such a child, or 0.
int EndingSignal(win::HANDLE process);

}  // namespace platform
