// Opening a file whose name someone else may have taken (a folder every user
// writes in): whatever stands there, the open never waits, and it hands out
// a regular file or nothing.
#pragma once
#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <optional>
#include <string>

namespace platform {

// errno when the name stands for no regular file (a folder, FIFO, socket or
// device).
inline constexpr int kNotRegularFile = ENXIO;

// open(2) of `path` with `flags` and `mode` (O_CLOEXEC added) that opens
// without blocking (a FIFO would wait for its other end, a device may do
// anything) and then checks the opened descriptor, so that no other file can
// take the name between a look and the open; O_NONBLOCK is cleared again
// unless `flags` asks for it. -1 with errno set on failure, kNotRegularFile
// for anything but a regular file.
int OpenRegularFile(const char* path, int flags, mode_t mode = 0666);

// The same, but a folder is taken too (opened to sync what was made in it).
int OpenRegularFileOrFolder(const char* path, int flags, mode_t mode = 0666);

// The contents of the regular file at `path`, at most `limit` bytes from its
// start; nothing (errno set) when no regular file stands there or it cannot
// be read.
std::optional<std::string> ReadRegularFile(const char* path, std::size_t limit = std::string::npos);

}  // namespace platform
