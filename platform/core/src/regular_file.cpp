/*
 * Opens a path only when it names a regular file, or a folder on request. Any other kind is
 * reported as kNotRegularFile in errno. It also reads such a file up to a limit.
 */
#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace platform {

namespace {

int Open(const char* path, int flags, mode_t mode, bool folderToo) {
  // O_NONBLOCK keeps the open from hanging on a FIFO with no writer. It is cleared again below
  // unless the caller asked for it.
  const int fd = ::open(path, flags | O_NONBLOCK | O_CLOEXEC, mode);
  if (fd < 0) {
    // Linux's answer for a folder opened to write (a FIFO without its other
    // end, or a socket, gives ENXIO already).
    if (errno == EISDIR && !folderToo) errno = kNotRegularFile;
    return -1;
  }
  struct stat st {};
  // The type is checked on the descriptor, so it is the type of the file actually opened.
  if (::fstat(fd, &st) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  if (!S_ISREG(st.st_mode) && !(folderToo && S_ISDIR(st.st_mode))) {
    ::close(fd);
    errno = kNotRegularFile;
    return -1;
  }
  if (!(flags & O_NONBLOCK) && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

}  // namespace

int OpenRegularFile(const char* path, int flags, mode_t mode) { return Open(path, flags, mode, false); }

int OpenRegularFileOrFolder(const char* path, int flags, mode_t mode) { return Open(path, flags, mode, true); }

// Reads at most limit bytes and retries on EINTR. A longer file is cut at limit. nullopt means the
// open or a read failed, with errno kept.
std::optional<std::string> ReadRegularFile(const char* path, std::size_t limit) {
  const int fd = OpenRegularFile(path, O_RDONLY);
  if (fd < 0) return std::nullopt;
  std::string contents;
  char buffer[65536];
  while (contents.size() < limit) {
    const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, limit - contents.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      errno = error;
      return std::nullopt;
    }
    if (n == 0) break;
    contents.append(buffer, std::size_t(n));
  }
  ::close(fd);
  return contents;
}

}  // namespace platform
