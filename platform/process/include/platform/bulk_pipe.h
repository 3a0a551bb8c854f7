// A pipe for megabytes.
#pragma once
#include "platform/types.h"

namespace platform {

// As CreatePipe, for a pipe that carries megabytes (a renderer's pages): the
// two ends are a local stream socket pair, each closed for the other
// direction. A Linux pipe moves its data in 4 KB pages, each allocated on
// the writer's side and freed on the reader's; a socket takes a large write
// in far fewer pieces, at about half the cost on either side. Reads, writes,
// the end of the data and a write that nobody reads behave as on a pipe.
// The size is a hint for the data that may wait in it; the system caps it.
win::BOOL CreateBulkPipe(win::HANDLE* readPipe, win::HANDLE* writePipe, win::DWORD size);

}  // namespace platform
