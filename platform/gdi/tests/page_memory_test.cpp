#include "platform/page_memory.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kPage = 2550 * 3300;  // a Letter page at 300 dpi, 8 bits

TEST(PageMemoryTest, APageBlockIsWritableWholeAndServesTheNextPageOnceFreed) {
  auto* first = static_cast<unsigned char*>(platform::AllocatePageMemory(kPage));
  ASSERT_NE(first, nullptr);
  std::memset(first, 0xAB, kPage);
  auto* second = static_cast<unsigned char*>(platform::AllocatePageMemory(kPage));
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  std::memset(second, 0xCD, kPage);
  EXPECT_EQ(first[kPage - 1], 0xAB);

  platform::FreePageMemory(first);
  EXPECT_EQ(platform::AllocatePageMemory(kPage), first) << "the freed block is kept for the next page";
  platform::FreePageMemory(first);
  platform::FreePageMemory(second);
}

// Whether every page of the block is in memory already (no fault on first touch).
bool Resident(void* block, std::size_t size) {
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> pages((size + page - 1) / page);
  if (mincore(block, size, pages.data()) != 0) return false;
  for (unsigned char p : pages)
    if ((p & 1) == 0) return false;
  return true;
}

TEST(PageMemoryTest, PreparedBlocksServeTheNextPagesAlreadyInMemory) {
  // Prepared for a page's packed copy; its bitmap is a little smaller.
  constexpr std::size_t kCopy = kPage + 1064;
  platform::PreparePageMemory(kCopy, 2);
  void* bitmap = platform::AllocatePageMemory(kPage);
  void* copy = platform::AllocatePageMemory(kCopy);
  ASSERT_NE(bitmap, nullptr);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(bitmap, copy);
  EXPECT_TRUE(Resident(bitmap, kPage));
  EXPECT_TRUE(Resident(copy, kCopy));
  // A kept block far larger than the page is left for a page of its size.
  platform::FreePageMemory(copy);
  void* half = platform::AllocatePageMemory(kPage / 2);
  EXPECT_NE(half, copy);
  platform::FreePageMemory(half);
  platform::FreePageMemory(bitmap);
}

// The resident memory of this process, in bytes.
std::size_t ResidentBytes() {
  long pages = 0, resident = 0;
  FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return 0;
  if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
  std::fclose(statm);
  return static_cast<std::size_t>(resident) * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// Blocks made ready while two pages are in use (the first pages came before
// them) do not pile up: no more than three page blocks stay in memory.
TEST(PageMemoryTest, AtMostThreePageBlocksStayInMemory) {
  const std::size_t before = ResidentBytes();
  void* pages[2];
  for (void*& page : pages) {
    page = platform::AllocatePageMemory(kPage);
    ASSERT_NE(page, nullptr);
    std::memset(page, 0xAB, kPage);
  }
  platform::PreparePageMemory(kPage, 2);
  const std::size_t grown = ResidentBytes() - before;
  EXPECT_LE(grown, 3 * kPage + (8u << 20)) << grown / kPage << " pages' memory stays";
  EXPECT_GE(grown, 3 * kPage) << "a prepared block is kept for the next page";
  for (void* page : pages) platform::FreePageMemory(page);
}

TEST(PageMemoryTest, SmallBlocksAndNullAreServedAsWell) {
  auto* small = static_cast<char*>(platform::AllocatePageMemory(100));
  ASSERT_NE(small, nullptr);
  std::memset(small, 1, 100);
  platform::FreePageMemory(small);
  void* empty = platform::AllocatePageMemory(0);
  EXPECT_NE(empty, nullptr);
  platform::FreePageMemory(empty);
  platform::FreePageMemory(nullptr);
}

}  // namespace
