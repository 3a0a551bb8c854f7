#include "platform/page_memory.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

namespace platform {
namespace {

constexpr std::size_t kSmallPage = 4096;
// Smaller blocks come from the heap: they are no page buffers.
constexpr std::size_t kLargeBlock = 2u << 20;
// Page blocks that stay mapped, in use or kept for the next page: two pages'
// sections (or a section and its copy) and one spare, so that memory stays
// a fixed number of page buffers however pages and prepared blocks meet.
constexpr std::size_t kMappedBlocks = 3;

std::size_t RoundUp(std::size_t value, std::size_t unit) { return (value + unit - 1) / unit * unit; }

struct Mapped {
  std::map<void*, std::size_t> live;              // block -> mapped length
  std::vector<std::pair<void*, std::size_t>> kept;  // freed, still mapped
  std::mutex mutex;
};

Mapped& Blocks() {
  static auto* blocks = new Mapped;  // never destroyed: blocks may be freed at exit
  return *blocks;
}

// A mapping of `length` bytes with all its pages in memory: a page buffer is
// written whole at once, and the system brings its pages in far cheaper in
// one call than in a fault each. Small pages, not huge ones: on a virtual
// machine that hands free memory back to its host, a fresh huge page is
// often one the host must find and clear again, which costs ten times the
// small pages' price.
void* MapBlock(std::size_t length) {
  void* block = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  return block == MAP_FAILED ? nullptr : block;
}

}  // namespace

void* AllocatePageMemory(std::size_t size) {
  if (size < kLargeBlock) return std::malloc(size == 0 ? 1 : size);
  const std::size_t length = RoundUp(size, kSmallPage);
  Mapped& blocks = Blocks();
  {
    std::lock_guard<std::mutex> lock(blocks.mutex);
    // The smallest kept block that holds the page without wasting much.
    auto best = blocks.kept.end();
    for (auto it = blocks.kept.begin(); it != blocks.kept.end(); ++it) {
      const bool fits = it->second >= length && it->second <= length + length / 16;
      if (fits && (best == blocks.kept.end() || it->second < best->second)) best = it;
    }
    if (best != blocks.kept.end()) {
      const auto [block, mapped] = *best;
      blocks.kept.erase(best);
      blocks.live.emplace(block, mapped);
      return block;
    }
  }
  void* block = MapBlock(length);
  if (block == nullptr) return nullptr;
  std::lock_guard<std::mutex> lock(blocks.mutex);
  blocks.live.emplace(block, length);
  return block;
}

void PreparePageMemory(std::size_t size, std::size_t count) {
  if (size < kLargeBlock) return;  // heap blocks gain nothing
  count = std::min(count, kMappedBlocks);
  std::vector<void*> prepared;
  for (std::size_t i = 0; i < count; ++i) {
    void* block = AllocatePageMemory(size);  // its pages are in memory already
    if (block == nullptr) break;
    prepared.push_back(block);
  }
  for (void* block : prepared) FreePageMemory(block);
}

void FreePageMemory(void* block) {
  if (block == nullptr) return;
  Mapped& blocks = Blocks();
  std::vector<std::pair<void*, std::size_t>> dropped;
  {
    std::lock_guard<std::mutex> lock(blocks.mutex);
    auto it = blocks.live.find(block);
    if (it == blocks.live.end()) {
      std::free(block);
      return;
    }
    blocks.kept.emplace_back(it->first, it->second);
    blocks.live.erase(it);
    // The oldest kept blocks go beyond the number (blocks made ready for
    // pages that came before them, say).
    while (!blocks.kept.empty() && blocks.live.size() + blocks.kept.size() > kMappedBlocks) {
      dropped.push_back(blocks.kept.front());
      blocks.kept.erase(blocks.kept.begin());
    }
  }
  for (const auto& [at, length] : dropped) munmap(at, length);
}

}  // namespace platform
