// Memory for page-sized buffers: a rendered page is megabytes.
#pragma once
#include <cstddef>

namespace platform {

// A block of at least `size` bytes, or nullptr when there is no memory.
// A block of megabytes comes with all its memory in at once: a fault for
// each fresh 4 KB page when first touched would cost more than filling the
// block several times over. A freed block is kept for the next one of its
// size.
void* AllocatePageMemory(std::size_t size);

// Brings `count` blocks of `size` bytes in now and keeps them for the pages
// to come, on a thread that would wait anyway: the first page then finds its
// memory ready. A kept block serves a page up to a sixteenth smaller.
void PreparePageMemory(std::size_t size, std::size_t count);

// Gives back a block of AllocatePageMemory; nullptr is ignored.
void FreePageMemory(void* block);

// Frees through FreePageMemory, for std::unique_ptr.
struct PageMemoryDeleter {
  void operator()(void* block) const { FreePageMemory(block); }
};

}  // namespace platform
