/*
 * MovePipeToFile moves up to `size` bytes from a pipe handle into a file handle with splice, so
 * the data does not pass through user memory. When splice rejects the pair with EINVAL, it falls
 * back to one read and write through a buffer. The result is the number of bytes moved, 0 at the
 * end of the pipe or for a size of 0, and -1 with the last error set.
 */
#include "platform/pipe_transfer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "file_object.h"
#include "platform/errors.h"

namespace platform {

namespace {

constexpr std::size_t kCopyBlock = 1 << 16;

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The same through the caller's memory.
long long CopyPipeToFile(int pipe, int file, std::size_t size) {
  // The buffer holds at most 64 KiB, so one fallback call may move fewer bytes than `size`.
  std::vector<char> block(std::min(size, kCopyBlock));
  ssize_t got;
  do got = ::read(pipe, block.data(), block.size());
  while (got < 0 && errno == EINTR);
  // A return of 0 means the pipe has ended; a negative return passes through with errno still set.
  if (got <= 0) return got;
  if (!WriteAll(file, block.data(), static_cast<std::size_t>(got))) return -1;
  return got;
}

}  // namespace

long long MovePipeToFile(win::HANDLE pipe, win::HANDLE file, std::size_t size) {
  win::FileObject* source = win::AsFile(pipe);
  win::FileObject* target = win::AsFile(file);
  if (source == nullptr || target == nullptr) return -1;
  if (size == 0) return 0;
  for (;;) {
    const ssize_t moved = ::splice(source->fd, nullptr, target->fd, nullptr, size, SPLICE_F_MOVE | SPLICE_F_MORE);
    if (moved >= 0) return moved;
    if (errno == EINTR) continue;
    // Only EINVAL leads to the copy; any other errno is reported as it stands.
    if (errno != EINVAL) break;
    const long long copied = CopyPipeToFile(source->fd, target->fd, size);
    if (copied >= 0) return copied;
    break;
  }
  win::SetLastErrorFromErrno(errno);
  return -1;
}

}  // namespace platform
