// CreateProcessA, CreatePipe and the bulk pipe: a Windows command line is split into argv
// and the program started with posix_spawn (or, for a child that ends with
// its starter, a start of our own in posix_spawn's way), never through a
// shell.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <strings.h>

#include "environment_block.h"
#include "file_object.h"
#include "platform/bulk_pipe.h"
#include "platform/errors.h"
#include "platform/handle.h"
#include "platform/process.h"
#include "process_object.h"
#include "process_self.h"

extern char** environ;

namespace win {
namespace {

bool IsFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsProgram(const std::string& path) { return IsFile(path) && access(path.c_str(), X_OK) == 0; }

std::string CurrentFolder() {
  char buffer[PATH_MAX];
  return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string(".");
}

// "X.exe" names the program X of this platform; the name as written is tried first.
std::vector<std::string> NameVariants(const std::string& name) {
  std::vector<std::string> names{name};
  if (name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".exe") == 0)
    names.push_back(name.substr(0, name.size() - 4));
  return names;
}

// A name with a folder is taken as given (relative to our current folder);
// a bare name is looked for as Windows does: in the calling program's folder,
// in the current folder, then along PATH. Empty when not found.
std::string FindProgram(const std::string& name) {
  if (name.empty()) return {};
  const auto names = NameVariants(name);
  if (name.find('/') != std::string::npos) {
    for (const auto& n : names) {
      std::string path = n.front() == '/' ? n : CurrentFolder() + "/" + n;
      if (IsFile(path)) return path;
    }
    return {};
  }
  std::vector<std::string> folders{ProgramFolder(), CurrentFolder()};
  if (const char* path = std::getenv("PATH")) {
    std::string list = path;
    size_t start = 0;
    for (;;) {
      size_t end = list.find(':', start);
      std::string folder = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
      folders.push_back(folder.empty() ? CurrentFolder() : folder);
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  for (const auto& folder : folders)
    for (const auto& n : names)
      if (std::string candidate = folder + "/" + n; IsProgram(candidate)) return candidate;
  return {};
}

std::vector<char*> PointerArray(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (auto& t : texts) pointers.push_back(t.data());
  pointers.push_back(nullptr);
  return pointers;
}

// What the child gets before its program runs: its standard handles, the
// descriptors it inherits and its folder. Applied by posix_spawn, or by hand
// after a fork.
struct SpawnSetup {
  SpawnSetup() = default;
  ~SpawnSetup() {
    for (const auto& [fd, target] : redirections) close(fd);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  // Makes `h` (a file or pipe; null means /dev/null) the child's descriptor
  // `target`. The source is first copied above every target, so that one
  // handle may feed another descriptor without being overwritten on the way.
  bool RedirectHandle(HANDLE h, int target) {
    int fd;
    if (!IsRealHandle(h)) {
      fd = open("/dev/null", (target == STDIN_FILENO ? O_RDONLY : O_WRONLY) | O_CLOEXEC);
      if (fd >= 0 && fd < firstFree) {
        const int above = fcntl(fd, F_DUPFD_CLOEXEC, firstFree);
        close(fd);
        fd = above;
      }
    } else {
      FileObject* file = AsFile(h);
      if (file == nullptr) return false;
      fd = fcntl(file->fd, F_DUPFD_CLOEXEC, firstFree);
    }
    if (fd < 0) {
      SetLastErrorFromErrno(errno);
      return false;
    }
    redirections.emplace_back(fd, target);
    return true;
  }

  std::vector<std::pair<int, int>> redirections;  // descriptor, the child's number for it
  int firstFree = 3;                              // above every descriptor the child is given
  std::string folder;                             // empty: ours
  bool ownSession = false;                        // a session (and process group) of its own
  bool newGroup = false;                          // the child leads a process group of its own
};

// posix_spawn with the setup; 0 or the error number.
int Spawn(const std::string& program, const SpawnSetup& setup, char* const* argv, char* const* envp, pid_t& pid) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  for (const auto& [fd, target] : setup.redirections) posix_spawn_file_actions_adddup2(&actions, fd, target);
  // A program on its own keeps none of the descriptors the starter was given.
  if (setup.ownSession) posix_spawn_file_actions_addclosefrom_np(&actions, setup.firstFree);
  if (!setup.folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, setup.folder.c_str());
  // We ignore SIGPIPE and a spawning thread may block signals; the child
  // starts with the defaults either way.
  sigset_t defaults, mask;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigemptyset(&mask);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &mask);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes,
                           static_cast<short>(POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK |
                                              (setup.ownSession ? POSIX_SPAWN_SETSID
                                                                : (setup.newGroup ? POSIX_SPAWN_SETPGROUP : 0))));
  const int error = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, envp);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return error;
}

// What the child of SpawnEndingWithStarter gets, as plain data. Until its
// program runs it shares the starter's memory, and it leaves here why that
// failed.
struct ChildStart {
  const char* program;
  char* const* argv;
  char* const* envp;
  const std::pair<int, int>* redirections;  // descriptor, the child's number for it
  std::size_t redirectionCount;
  const char* folder;  // null: ours
  bool newGroup;
  pid_t starter;
  int error;
};

// Signals 1 to 64, the kernel's, the C library's own included.
constexpr int kSignals = 65;

// The kernel's sigaction record: the C library's has another layout.
struct KernelSigaction {
  void (*handler)(int);
  unsigned long flags;
  void (*restorer)();
  unsigned long mask;
};

#define SPARLO_CHILD_CODE __attribute__((no_sanitize("address", "thread", "undefined")))

[[noreturn]] SPARLO_CHILD_CODE void EndChild(ChildStart* start, int error) {
  start->error = error != 0 ? error : ECHILD;
  for (;;) syscall(SYS_exit, 127);
}

// The child until its program runs, vfork's way: on a stack of its own in
// the starter's memory while the starter waits. It makes system calls only,
// through syscall(), which no sanitizer wraps, and writes nothing but
// `error` (and the errno it shares with the starter, who does not read it).
SPARLO_CHILD_CODE int StartChild(void* parameter) {
  auto* start = static_cast<ChildStart*>(parameter);
  if (syscall(SYS_prctl, PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0) != 0) EndChild(start, errno);
  if (syscall(SYS_getppid) != start->starter) EndChild(start, ECHILD);  // the starter is gone already
  for (std::size_t i = 0; i < start->redirectionCount; ++i)
    if (syscall(SYS_dup2, start->redirections[i].first, start->redirections[i].second) < 0) EndChild(start, errno);
  if (start->folder != nullptr && syscall(SYS_chdir, start->folder) != 0) EndChild(start, errno);
  if (start->newGroup && syscall(SYS_setpgid, 0, 0) != 0) EndChild(start, errno);
  // The starter blocks every signal meanwhile. Before they are let through,
  // every signal the starter catches goes back to its default, as
  // posix_spawn does: a handler of the starter's run here would run on the
  // starter's memory. Ignored signals stay ignored but SIGPIPE, which we
  // ignore; the program starts with its default.
  const KernelSigaction standard{SIG_DFL, 0, nullptr, 0};
  for (int signal = 1; signal < kSignals; ++signal) {
    KernelSigaction current{};
    if (signal == SIGKILL || signal == SIGSTOP ||
        syscall(SYS_rt_sigaction, signal, nullptr, &current, sizeof current.mask) != 0)
      continue;
    if (current.handler != SIG_DFL && (current.handler != SIG_IGN || signal == SIGPIPE))
      syscall(SYS_rt_sigaction, signal, &standard, nullptr, sizeof standard.mask);
  }
  const unsigned long none = 0;
  syscall(SYS_rt_sigprocmask, SIG_SETMASK, &none, nullptr, sizeof none);
  syscall(SYS_execve, start->program, start->argv, start->envp);
  EndChild(start, errno);
}

#undef SPARLO_CHILD_CODE

// The same start for a child that ends with the thread that starts it: the
// kernel's parent-death signal is set between the start and the program,
// which posix_spawn cannot do. As posix_spawn does, the child shares the
// starter's memory until the program runs (a fork would first copy the
// page tables of the whole process, only for the program to drop them).
int SpawnEndingWithStarter(const std::string& program, const SpawnSetup& setup, char* const* argv, char* const* envp,
                           pid_t& pid) {
  constexpr std::size_t kChildStack = 64 * 1024;
  void* stack = mmap(nullptr, kChildStack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (stack == MAP_FAILED) return errno;
  ChildStart start{program.c_str(),
                   argv,
                   envp,
                   setup.redirections.data(),
                   setup.redirections.size(),
                   setup.folder.empty() ? nullptr : setup.folder.c_str(),
                   setup.newGroup,
                   getpid(),
                   0};
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);  // no handler of ours runs in the child
  // The starter waits here until the child runs its program or ends.
  pid = clone(StartChild, static_cast<char*>(stack) + kChildStack, CLONE_VM | CLONE_VFORK | SIGCHLD, &start);
  const int cloneError = pid < 0 ? errno : 0;
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  munmap(stack, kChildStack);
  if (cloneError != 0) return cloneError;
  if (start.error != 0) {
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return start.error;
  }
  return 0;
}

// The entries of the C run time's descriptor table from 3 on that are open:
// (descriptor, handle). false for a table that does not hold what it counts.
bool InheritedDescriptors(const STARTUPINFOA* startupInfo, std::vector<std::pair<int, HANDLE>>& out) {
  if (startupInfo == nullptr || startupInfo->cbReserved2 == 0 || startupInfo->lpReserved2 == nullptr) return true;
  const BYTE* table = startupInfo->lpReserved2;
  const std::size_t size = startupInfo->cbReserved2;
  int32_t count = 0;
  if (size < sizeof count) return false;
  std::memcpy(&count, table, sizeof count);
  if (count < 0 || count > kMaxInheritedDescriptors || size < sizeof count + std::size_t(count) * (1 + sizeof(HANDLE)))
    return false;
  const BYTE* flags = table + sizeof count;
  const BYTE* handles = flags + count;
  for (int i = 3; i < count; ++i) {
    if (!(flags[i] & FOPEN)) continue;
    HANDLE h = nullptr;
    std::memcpy(&h, handles + std::size_t(i) * sizeof h, sizeof h);
    if (!IsRealHandle(h)) return false;
    out.emplace_back(i, h);
  }
  return true;
}

void SetSpawnError(int error) {
  switch (error) {
    case ENOEXEC: SetLastError(ERROR_BAD_FORMAT); break;
    case ENOENT: SetLastError(ERROR_FILE_NOT_FOUND); break;
    default: SetLastErrorFromErrno(error); break;
  }
}

BOOL StartProcess(LPCSTR applicationName, LPSTR commandLine, DWORD creationFlags, LPVOID environment,
                  LPCSTR currentDirectory, const STARTUPINFOA* startupInfo, PROCESS_INFORMATION* processInformation) {
  std::vector<std::string> arguments;
  if (commandLine != nullptr) arguments = SplitCommandLine(commandLine);
  if (arguments.empty() && applicationName != nullptr) arguments.emplace_back(applicationName);
  if (arguments.empty() || processInformation == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::string program = FindProgram(applicationName != nullptr ? applicationName : arguments.front());
  if (program.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }

  SpawnSetup setup;
  std::vector<std::pair<int, HANDLE>> inherited;
  if (!InheritedDescriptors(startupInfo, inherited)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  for (const auto& entry : inherited) setup.firstFree = std::max(setup.firstFree, entry.first + 1);
  if (startupInfo != nullptr && (startupInfo->dwFlags & STARTF_USESTDHANDLES)) {
    if (!setup.RedirectHandle(startupInfo->hStdInput, STDIN_FILENO) ||
        !setup.RedirectHandle(startupInfo->hStdOutput, STDOUT_FILENO) ||
        !setup.RedirectHandle(startupInfo->hStdError, STDERR_FILENO))
      return FALSE;
  } else if (creationFlags & DETACHED_PROCESS) {
    for (int target : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
      if (!setup.RedirectHandle(nullptr, target)) return FALSE;
  }
  setup.ownSession = (creationFlags & DETACHED_PROCESS) != 0;
  for (const auto& [descriptor, handle] : inherited)
    if (!setup.RedirectHandle(handle, descriptor)) return FALSE;
  if (currentDirectory != nullptr && *currentDirectory != '\0') {
    struct stat st {};
    if (stat(currentDirectory, &st) != 0 || !S_ISDIR(st.st_mode)) {
      SetLastError(ERROR_DIRECTORY);
      return FALSE;
    }
    setup.folder = currentDirectory;
  }
  setup.newGroup = (creationFlags & CREATE_NEW_PROCESS_GROUP) != 0;

  auto argv = PointerArray(arguments);
  std::vector<std::string> environmentEntries;
  std::vector<char*> envp;
  if (environment != nullptr) {
    environmentEntries = EnvironmentEntries(static_cast<const char*>(environment));
    envp = PointerArray(environmentEntries);
  }
  char* const* childEnvironment = environment != nullptr ? envp.data() : environ;
  pid_t pid = 0;
  const int error = (creationFlags & platform::CREATE_ENDS_WITH_STARTER)
                        ? SpawnEndingWithStarter(program, setup, argv.data(), childEnvironment, pid)
                        : Spawn(program, setup, argv.data(), childEnvironment, pid);
  if (error != 0) {
    SetSpawnError(error);
    return FALSE;
  }
  HANDLE process = AdoptChild(pid);
  processInformation->hProcess = process;
  processInformation->hThread = AddReference(process);  // the main thread ends with the process
  processInformation->dwProcessId = static_cast<DWORD>(pid);
  processInformation->dwThreadId = static_cast<DWORD>(pid);
  return TRUE;
}

}  // namespace

BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL,
                    DWORD creationFlags, LPVOID environment, LPCSTR currentDirectory, STARTUPINFOA* startupInfo,
                    PROCESS_INFORMATION* processInformation) {
  try {
    return StartProcess(applicationName, commandLine, creationFlags, environment, currentDirectory, startupInfo,
                        processInformation);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}

namespace {

// Hands the two descriptors out as pipe handles, or closes both.
BOOL HandOutEnds(int readEnd, int writeEnd, HANDLE* readPipe, HANDLE* writePipe) {
  std::unique_ptr<FileObject> reader, writer;
  try {
    reader = std::make_unique<FileObject>(-1, true);
    writer = std::make_unique<FileObject>(-1, true);
  } catch (...) {
    ::close(readEnd);
    ::close(writeEnd);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  reader->fd = readEnd;
  writer->fd = writeEnd;
  *readPipe = reader.release();
  *writePipe = writer.release();
  return TRUE;
}

}  // namespace

BOOL CreatePipe(HANDLE* readPipe, HANDLE* writePipe, LPSECURITY_ATTRIBUTES, DWORD size) {
  if (readPipe == nullptr || writePipe == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    SetLastErrorFromErrno(errno);
    return FALSE;
  }
  // The size is a hint, as on Windows; it only ever enlarges the pipe.
  if (size > static_cast<DWORD>(fcntl(ends[1], F_GETPIPE_SZ)) && size <= INT_MAX)
    fcntl(ends[1], F_SETPIPE_SZ, static_cast<int>(size));
  return HandOutEnds(ends[0], ends[1], readPipe, writePipe);
}

BOOL DuplicateHandle(HANDLE sourceProcess, HANDLE source, HANDLE targetProcess, HANDLE* target, DWORD, BOOL,
                     DWORD options) {
  if (target != nullptr) *target = nullptr;
  auto closeSource = [&] {
    if (options & DUPLICATE_CLOSE_SOURCE) CloseHandle(source);
  };
  if (sourceProcess != GetCurrentProcess() || targetProcess != GetCurrentProcess() || target == nullptr ||
      !IsRealHandle(source)) {
    closeSource();
    SetLastError(IsRealHandle(source) ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  auto* file = dynamic_cast<FileObject*>(source);
  if (file == nullptr || !file->pipe) {
    *target = DuplicateHandleSameProcess(source);
    closeSource();
    return TRUE;
  }
  const int fd = fcntl(file->fd, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) {
    SetLastErrorFromErrno(errno);
    closeSource();
    return FALSE;
  }
  try {
    *target = new FileObject(fd, true);
  } catch (...) {
    ::close(fd);
    closeSource();
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  closeSource();
  return TRUE;
}

}  // namespace win

namespace platform {

win::BOOL CreateBulkPipe(win::HANDLE* readPipe, win::HANDLE* writePipe, win::DWORD size) {
  if (readPipe == nullptr || writePipe == nullptr) {
    win::SetLastError(win::ERROR_INVALID_PARAMETER);
    return win::FALSE;
  }
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    win::SetLastErrorFromErrno(errno);
    return win::FALSE;
  }
  // One way only, as a pipe: the reader's end sends nothing, the writer's
  // end takes nothing in.
  shutdown(ends[0], SHUT_WR);
  shutdown(ends[1], SHUT_RD);
  // The size is a hint here too; the system caps it.
  if (size > 0 && size <= INT_MAX) {
    const int bytes = static_cast<int>(size);
    setsockopt(ends[1], SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
  }
  return win::HandOutEnds(ends[0], ends[1], readPipe, writePipe);
}

}  // namespace platform
