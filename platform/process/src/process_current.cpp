// The calling process: its id, its standard handles, its end; and the one
// process-wide setting the platform makes when it loads.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>

#include "file_object.h"
#include "platform/errors.h"
#include "platform/process.h"

namespace win {
namespace {

// A write into a pipe whose reader has gone must fail with ERROR_NO_DATA, as
// on Windows, instead of killing the writer: SIGPIPE is ignored from the
// moment the platform library loads (unless the program handles it itself).
const bool sigpipeIgnored = [] {
  struct sigaction current {};
  if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) signal(SIGPIPE, SIG_IGN);
  return true;
}();

}  // namespace

HANDLE GetCurrentProcess() {
  // Windows' pseudo-handle for the calling process is (HANDLE)-1 too.
  return INVALID_HANDLE_VALUE;
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

void ExitProcess(UINT exitCode) {
  // Ends at once, like Windows, without running other threads' work down;
  // what the C library buffers is written first.
  std::fflush(nullptr);
  _exit(static_cast<int>(exitCode));
}

HANDLE GetStdHandle(DWORD which) {
  int fd;
  switch (which) {
    case STD_INPUT_HANDLE: fd = STDIN_FILENO; break;
    case STD_OUTPUT_HANDLE: fd = STDOUT_FILENO; break;
    case STD_ERROR_HANDLE: fd = STDERR_FILENO; break;
    default: SetLastError(ERROR_INVALID_HANDLE); return INVALID_HANDLE_VALUE;
  }
  // One file object per stream for the life of the process (a file object
  // never closes descriptors 0 to 2); every call hands out a reference, so
  // that a caller's CloseHandle leaves it in place for the next.
  static std::mutex mutex;
  static FileObject* objects[3] = {};
  std::lock_guard lock(mutex);
  if (objects[fd] == nullptr) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return nullptr;  // the process has no such stream
    objects[fd] = new FileObject(fd, S_ISFIFO(st.st_mode));
  }
  return AddReference(objects[fd]);
}

}  // namespace win
