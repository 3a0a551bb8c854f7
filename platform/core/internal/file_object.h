// A file or pipe end: the kernel object behind CreateFile and CreatePipe handles.
#pragma once
#include <string>

#include "kernel_object.h"

namespace win {

struct FileObject : KernelObject {
  explicit FileObject(int descriptor, bool isPipe = false) : fd(descriptor), pipe(isPipe) {}
  ~FileObject() override;
  int fd;
  bool pipe;
  std::string path;       // empty for pipes
  bool deleteOnClose = false;
  int shareLockFd = -1;   // the descriptor that holds the share-mode lock, if any
};

// The file object behind a handle, or null (last error ERROR_INVALID_HANDLE).
FileObject* AsFile(HANDLE h);

}  // namespace win
