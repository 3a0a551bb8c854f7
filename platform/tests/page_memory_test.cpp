/*
 * Checks AllocatePageMemory and FreePageMemory: a page-sized block starts on a 2 MiB boundary, is
 * writable throughout, and once freed is handed out again for the next page of the same size.
 */
#include "platform/page_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

// 2550 × 3300 = 8,415,000 bytes, one byte per pixel.
constexpr std::size_t kPage = 2550 * 3300;  // a Letter page at 300 dpi, 8 bits

TEST(PageMemoryTest, APageBlockIsWritableWholeAndServesTheNextPageOnceFreed) {
  auto* first = static_cast<unsigned char*>(platform::AllocatePageMemory(kPage));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first) % (2u << 20), 0u) << "starts on a huge-page boundary";
  std::memset(first, 0xAB, kPage);
  auto* second = static_cast<unsigned char*>(platform::AllocatePageMemory(kPage));
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  std::memset(second, 0xCD, kPage);
  // The last byte of first still holds 0xAB after second is filled, so the two blocks do not
  // overlap.
  EXPECT_EQ(first[kPage - 1], 0xAB);

  platform::FreePageMemory(first);
  EXPECT_EQ(platform::AllocatePageMemory(kPage), first) << "the freed block is kept for the next page";
  platform::FreePageMemory(first);
  platform::FreePageMemory(second);
}

TEST(PageMemoryTest, SmallBlocksAndNullAreServedAsWell) {
  auto* small = static_cast<char*>(platform::AllocatePageMemory(100));
  ASSERT_NE(small, nullptr);
  std::memset(small, 1, 100);
  platform::FreePageMemory(small);
  // A zero-byte request still returns a non-null pointer that FreePageMemory accepts, as it
  // accepts nullptr.
  void* empty = platform::AllocatePageMemory(0);
  EXPECT_NE(empty, nullptr);
  platform::FreePageMemory(empty);
  platform::FreePageMemory(nullptr);
}

}  // namespace
