// Moving a child's output from a pipe into a file without passing it
// through the caller's memory.
#pragma once
#include <cstddef>

#include "platform/types.h"

namespace platform {

// Moves what the pipe holds, up to `size` bytes, into the file at its
// current position, waiting while the pipe is empty. The kernel copies
// the bytes straight into the file; where the file cannot take them that
// way (a file that only appends), they are read and written. Returns the
// bytes moved, 0 once the pipe has ended, -1 on failure (last error set).
long long MovePipeToFile(win::HANDLE pipe, win::HANDLE file, std::size_t size);

}  // namespace platform
