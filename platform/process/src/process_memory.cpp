#include <malloc.h>

#include "platform/process.h"

namespace platform {

void KeepFreedMemory() {
  // Blocks below 32 MB (the most glibc allows) come from the heap, and the
  // heap keeps up to 256 MB free before it gives memory back.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
}

}  // namespace platform
