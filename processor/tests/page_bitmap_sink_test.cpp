// Pages kept in memory: Ghostscript's BMP stream goes straight into DIB
// sections, however the stream is cut and whether the reader copies blocks
// or reads into the bitmap itself; the reader fills a page only once the
// routine has dropped the last one.
#include "processor/page_bitmap_sink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "../src/page_worker.h"
#include "platform/gdi_bitmap.h"
#include "platform/gdi_bmp.h"
#include "processor/page_stream.h"

using namespace win;

namespace {

using Bytes = std::vector<BYTE>;

struct PageCase {
  LONG width, height;
  WORD bitCount;
  DWORD colors;
  std::size_t gap = 0;       // bytes between the colour table and the pixel rows
  std::size_t trailer = 0;  // bytes after the pixel rows, inside the page's length
};

// A page as a BMP device writes it, its pixel bytes numbered from `seed`.
Bytes Page(const PageCase& c, BYTE seed) {
  BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), c.width, c.height, 1, c.bitCount, BI_RGB, 0, 0, 0, c.colors, 0};
  std::vector<RGBQUAD> table(c.colors);
  for (DWORD i = 0; i < c.colors; ++i) table[i] = {BYTE(i), BYTE(255 - i), BYTE(i * 3), 0};
  const std::size_t rowBytes = (static_cast<std::size_t>(c.width) * c.bitCount + 31) / 32 * 4;
  Bytes rows(rowBytes * static_cast<std::size_t>(c.height < 0 ? -c.height : c.height));
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<BYTE>(seed + i * 7);
  Bytes file = platform::EncodeBmp(header, nullptr, table.data(), c.colors, rows.data());
  if (c.gap > 0 || c.trailer > 0) {
    const std::size_t pixelsAt = file.size() - rows.size();
    file.insert(file.begin() + static_cast<std::ptrdiff_t>(pixelsAt), c.gap, BYTE{0xEE});
    file.insert(file.end(), c.trailer, BYTE{0xDD});
    auto put32 = [&file](std::size_t at, DWORD v) {
      for (int i = 0; i < 4; ++i) file[at + i] = static_cast<BYTE>(v >> (8 * i));
    };
    put32(2, static_cast<DWORD>(file.size()));
    put32(10, static_cast<DWORD>(pixelsAt + c.gap));
  }
  return file;
}

// What a handed page's bitmap holds, as a BMP file again.
Bytes PixelsOf(HBITMAP bitmap) {
  DIBSECTION section{};
  EXPECT_EQ(GetObject(bitmap, sizeof section, &section), static_cast<int>(sizeof section));
  const auto* bits = static_cast<const BYTE*>(section.dsBm.bmBits);
  return Bytes(bits, bits + section.dsBmih.biSizeImage);
}

Bytes PixelsIn(const Bytes& file, const PageCase& c) {
  const std::size_t rowBytes = (static_cast<std::size_t>(c.width) * c.bitCount + 31) / 32 * 4;
  const std::size_t size = rowBytes * static_cast<std::size_t>(c.height < 0 ? -c.height : c.height);
  const std::size_t at = file.size() - c.trailer - size;
  return Bytes(file.begin() + static_cast<std::ptrdiff_t>(at), file.begin() + static_cast<std::ptrdiff_t>(at + size));
}

// Feeds the stream as the reader does: into the page's own storage where the
// stream offers it (when `direct`), otherwise through a block.
bool Feed(PageStream& stream, const Bytes& all, std::size_t block, bool direct) {
  std::size_t at = 0;
  while (at < all.size()) {
    std::size_t size = std::min(block, all.size() - at);
    BYTE* room = direct ? stream.Room(size) : nullptr;
    if (room != nullptr) {
      std::memcpy(room, all.data() + at, size);
      stream.Filled(size);
    } else if (!stream.Write(all.data() + at, size)) {
      return false;
    }
    at += size;
  }
  return true;
}

TEST(PageBitmapSink, EveryPageReachesItsBitmapWholeHoweverTheStreamIsCutAndRead) {
  const std::vector<PageCase> cases = {
      {37, 11, 8, 256},             // Ghostscript's bmp256: a full colour table
      {5, -3, 24, 0},               // top-down, no colour table
      {9, 4, 8, 16, 100, 0},        // a gap before the pixel rows
      {3, 2, 1, 2, 0, 33},          // bytes after the rows, inside the page
      {40, 30, 8, 256, 0, 0},
  };
  Bytes all;
  std::vector<Bytes> files;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    files.push_back(Page(cases[i], static_cast<BYTE>(i * 40)));
    all.insert(all.end(), files.back().begin(), files.back().end());
  }
  for (bool direct : {false, true}) {
    for (std::size_t block : {std::size_t(1), std::size_t(7), std::size_t(1000), all.size()}) {
      SCOPED_TRACE(std::string(direct ? "read into the bitmaps" : "copied from blocks") + ", blocks of " +
                   std::to_string(block));
      std::vector<Bytes> handed;
      int waits = 0;
      PageBitmapSink sink([&](PageBitmap page) { handed.push_back(PixelsOf(page.get())); }, [&] { ++waits; });
      PageStream stream(PageStream::Layout::kBmpSequence, sink);
      ASSERT_TRUE(Feed(stream, all, block, direct));
      stream.Finish();
      EXPECT_EQ(stream.GetFailure(), PageStream::Failure::kNone);
      EXPECT_EQ(waits, static_cast<int>(cases.size()));
      ASSERT_EQ(handed.size(), cases.size());
      for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(handed[i], PixelsIn(files[i], cases[i])) << "page " << i + 1;
    }
  }
}

TEST(PageBitmapSink, APageCutShortIsNeverHandedOn) {
  const Bytes page = Page({37, 11, 8, 256}, 1);
  for (bool direct : {false, true}) {
    int handed = 0;
    PageBitmapSink sink([&](PageBitmap) { ++handed; });
    PageStream stream(PageStream::Layout::kBmpSequence, sink);
    Bytes cut(page);
    cut.insert(cut.end(), page.begin(), page.end() - 10);
    ASSERT_TRUE(Feed(stream, cut, 64, direct));
    stream.Finish();
    EXPECT_EQ(stream.GetFailure(), PageStream::Failure::kIncomplete);
    EXPECT_EQ(handed, 1);
  }
}

// The reader fills the next page while the routine prints one, and makes a
// page's bitmap only while at most one other is held: the job holds at most
// two pages.
TEST(PageBitmapSink, APageIsFilledWhileAtMostOneOtherIsHeld) {
  const PageCase c{64, 64, 8, 256};
  Bytes all;
  for (int i = 0; i < 12; ++i) {
    const Bytes page = Page(c, static_cast<BYTE>(i));
    all.insert(all.end(), page.begin(), page.end());
  }
  std::atomic<int> held{0};  // bitmaps handed on and not yet dropped by the routine
  std::atomic<int> routed{0};
  std::atomic<int> filledAlongside{0};  // bitmaps made while the routine held one
  {
    PageWorker worker([&](HandedPage& page) {
      PageBitmap bitmap = std::move(page.bitmap);
      EXPECT_EQ(PixelsOf(bitmap.get()).size(), 64u * 64u);  // what prints
      // The routine holds its page until the reader has made the next one,
      // as a slow print would.
      const int before = ++routed;
      while (before < 12 && filledAlongside.load() < before) std::this_thread::yield();
      --held;
      bitmap.reset();
    });
    PageBitmapSink sink(
        [&](PageBitmap page) {
          ++held;
          worker.Hand(HandedPage{{}, std::move(page)});
        },
        [&] {
          worker.WaitForPageMemory();
          EXPECT_LE(held.load(), 1) << "a page's bitmap was made while two others were still held";
          if (held.load() == 1) ++filledAlongside;
        });
    PageStream stream(PageStream::Layout::kBmpSequence, sink);
    ASSERT_TRUE(Feed(stream, all, 4096, true));
    stream.Finish();
    worker.Finish();
  }
  EXPECT_EQ(routed.load(), 12);
  EXPECT_EQ(filledAlongside.load(), 11) << "each next page is filled while the routine prints";
}

}  // namespace
