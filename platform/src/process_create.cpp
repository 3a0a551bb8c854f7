// CreateProcessA, CreatePipe and the bulk pipe: a Windows command line is split into argv
// and the program started with posix_spawn, never through a shell.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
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

// The spawn's descriptors and attributes, released however the start ends.
struct SpawnSetup {
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnSetup() {
    for (int fd : descriptors) close(fd);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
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
    descriptors.push_back(fd);
    posix_spawn_file_actions_adddup2(&actions, fd, target);
    return true;
  }

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  std::vector<int> descriptors;
  int firstFree = 3;  // above every descriptor the child is given
};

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

BOOL StartProcess(LPCSTR applicationName, LPSTR commandLine, LPVOID environment, LPCSTR currentDirectory,
                  const STARTUPINFOA* startupInfo, PROCESS_INFORMATION* processInformation) {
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
  }
  for (const auto& [descriptor, handle] : inherited)
    if (!setup.RedirectHandle(handle, descriptor)) return FALSE;
  if (currentDirectory != nullptr && *currentDirectory != '\0') {
    struct stat st {};
    if (stat(currentDirectory, &st) != 0 || !S_ISDIR(st.st_mode)) {
      SetLastError(ERROR_DIRECTORY);
      return FALSE;
    }
    posix_spawn_file_actions_addchdir_np(&setup.actions, currentDirectory);
  }
  // We ignore SIGPIPE and a spawning thread may block signals; the child
  // starts with the defaults either way.
  sigset_t defaults, mask;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigemptyset(&mask);
  posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
  posix_spawnattr_setsigmask(&setup.attributes, &mask);
  posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  auto argv = PointerArray(arguments);
  std::vector<std::string> environmentEntries;
  std::vector<char*> envp;
  if (environment != nullptr) {
    environmentEntries = EnvironmentEntries(static_cast<const char*>(environment));
    envp = PointerArray(environmentEntries);
  }
  pid_t pid = 0;
  int error = posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attributes, argv.data(),
                          environment != nullptr ? envp.data() : environ);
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
                    DWORD, LPVOID environment, LPCSTR currentDirectory, STARTUPINFOA* startupInfo,
                    PROCESS_INFORMATION* processInformation) {
  try {
    return StartProcess(applicationName, commandLine, environment, currentDirectory, startupInfo, processInformation);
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
