// Opening a file whose name someone else may have taken (a folder every user
// writes in, a user's own folder that root or a print job looks into):
// whatever stands there, the open never waits, and it hands out a regular
// file or nothing. Header-only, so that the CUPS backend, which links nothing
// of ours, opens the same way.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <optional>
#include <string>

namespace platform {

// errno when the name stands for no regular file (a folder, FIFO, socket or
// device).
inline constexpr int kNotRegularFile = ENXIO;

namespace regular_file_detail {

inline int Open(const char* path, int flags, mode_t mode, bool folderToo) {
  const int fd = ::open(path, flags | O_NONBLOCK | O_CLOEXEC, mode);
  if (fd < 0) {
    // Linux's answer for a folder opened to write (a FIFO without its other
    // end, or a socket, gives ENXIO already).
    if (errno == EISDIR && !folderToo) errno = kNotRegularFile;
    return -1;
  }
  struct stat st {};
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

}  // namespace regular_file_detail

// open(2) of `path` with `flags` and `mode` (O_CLOEXEC added) that opens
// without blocking (a FIFO would wait for its other end, a device may do
// anything) and then checks the opened descriptor, so that no other file can
// take the name between a look and the open; O_NONBLOCK is cleared again
// unless `flags` asks for it. -1 with errno set on failure, kNotRegularFile
// for anything but a regular file.
inline int OpenRegularFile(const char* path, int flags, mode_t mode = 0666) {
  return regular_file_detail::Open(path, flags, mode, false);
}

// The same, but a folder is taken too (opened to sync what was made in it).
inline int OpenRegularFileOrFolder(const char* path, int flags, mode_t mode = 0666) {
  return regular_file_detail::Open(path, flags, mode, true);
}

// The contents of the regular file at `path`, at most `limit` bytes from its
// start; nothing (errno set) when no regular file stands there or it cannot
// be read.
inline std::optional<std::string> ReadRegularFile(const char* path, std::size_t limit = std::string::npos) {
  const int fd = OpenRegularFile(path, O_RDONLY);
  if (fd < 0) return std::nullopt;
  std::string contents;
  char buffer[65536];
  while (contents.size() < limit) {
    const std::size_t want = limit - contents.size() < sizeof buffer ? limit - contents.size() : sizeof buffer;
    const ssize_t n = ::read(fd, buffer, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      errno = error;
      return std::nullopt;
    }
    if (n == 0) break;
    contents.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return contents;
}

}  // namespace platform
