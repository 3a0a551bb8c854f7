#include "processor/page_memory_hint.h"

#include <gtest/gtest.h>

namespace {

// The packed copy of a page: header, colour table and rows padded to 4 bytes.
std::size_t CopyBytes(std::size_t width, std::size_t height, int bits, std::size_t colors) {
  return 40 + 4 * colors + (width * bits + 31) / 32 * 4 * height;
}

TEST(PageMemoryHintTest, ThePageBuffersOfTheJobsPaperAtItsResolution) {
  struct Case {
    int32_t paper, resolution;
    const char* device;
    std::size_t bytes;
  } cases[] = {
      {1, 300, "bmp256", CopyBytes(2550, 3300, 8, 256)},  // Letter
      {9, 300, "bmp256", CopyBytes(2481, 3508, 8, 256)},  // A4: 210 x 297 mm, whole pixels
      {5, 600, "bmp256", CopyBytes(5100, 8400, 8, 256)},  // a check on Legal at 600 dpi
      {1, 300, "bmp16m", CopyBytes(2550, 3300, 24, 0)},
      {9999, 300, "BMP256", CopyBytes(2550, 3300, 8, 256)},  // a paper of its own: Letter, gs's own
      {1, 300, "pdfwrite", 0},                               // no page bitmaps
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.paper << " " << c.resolution << " " << c.device);
    EXPECT_EQ(ExpectedPageBytes(c.paper, c.resolution, c.device), c.bytes);
  }
}

}  // namespace
