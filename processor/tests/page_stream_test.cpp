#include "processor/page_stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace win;

namespace {

using Bytes = std::vector<BYTE>;

// A 1 × 1 24-bit BMP padded to `size` bytes with `fill`.
Bytes BmpPage(DWORD size, BYTE fill) {
  Bytes b(size, fill);
  std::memset(b.data(), 0, 58);
  auto put32 = [&b](size_t at, DWORD v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<BYTE>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, 1);
  put32(22, 1);
  b[26] = 1;
  b[28] = 24;
  return b;
}

struct Page {
  Bytes bytes;
  bool complete = false;
  bool ended = false;
};

class MemorySink : public PageSink {
 public:
  bool BeginPage(int pageNumber) override {
    if (pageNumber == failBeginAt) return false;
    EXPECT_EQ(pageNumber, static_cast<int>(pages.size()) + 1);
    EXPECT_TRUE(pages.empty() || pages.back().ended) << "a page began before the last one ended";
    pages.emplace_back();
    return true;
  }
  bool WritePage(const BYTE* data, size_t size) override {
    if (static_cast<int>(pages.size()) == failWriteAt) return false;
    pages.back().bytes.insert(pages.back().bytes.end(), data, data + size);
    return true;
  }
  void EndPage(bool complete) override {
    pages.back().complete = complete;
    pages.back().ended = true;
  }
  std::vector<Bytes> Delivered() const {
    std::vector<Bytes> result;
    for (const auto& p : pages)
      if (p.complete) result.push_back(p.bytes);
    return result;
  }

  std::vector<Page> pages;
  int failBeginAt = 0;
  int failWriteAt = 0;
};

Bytes Concat(const std::vector<Bytes>& parts) {
  Bytes all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

bool Feed(PageStream& stream, const Bytes& bytes, size_t block) {
  for (size_t at = 0; at < bytes.size(); at += block)
    if (!stream.Write(bytes.data() + at, std::min(block, bytes.size() - at))) return false;
  return true;
}

TEST(PageStream, PagesComeOutWholeAndInOrderHoweverTheStreamIsCut) {
  const std::vector<std::vector<Bytes>> jobs = {
      {BmpPage(8192, '1'), BmpPage(8192, '2'), BmpPage(8192, '3')},  // boundaries on block ends
      {BmpPage(5000, '1'), BmpPage(4096, '2'), BmpPage(58, '3'), BmpPage(70, '4'), BmpPage(9000, '5')},
      {BmpPage(58, '1'), BmpPage(58, '2'), BmpPage(58, '3')},  // pages shorter than their header window
  };
  for (const auto& job : jobs) {
    for (size_t block : {size_t(4096), size_t(1), size_t(7), size_t(4095), size_t(1 << 20)}) {
      SCOPED_TRACE("pages " + std::to_string(job.size()) + ", blocks of " + std::to_string(block));
      MemorySink sink;
      PageStream stream(PageStream::Layout::kBmpSequence, sink);
      ASSERT_TRUE(Feed(stream, Concat(job), block));
      stream.Finish();
      EXPECT_EQ(stream.GetFailure(), PageStream::Failure::kNone);
      EXPECT_EQ(sink.Delivered(), job);
      EXPECT_EQ(stream.GetPagesDelivered(), static_cast<int>(job.size()));
    }
  }
}

TEST(PageStream, APageIsDeliveredAsSoonAsItIsWhole) {
  MemorySink sink;
  PageStream stream(PageStream::Layout::kBmpSequence, sink);
  Bytes page = BmpPage(8192, '1');
  ASSERT_TRUE(stream.Write(page.data(), 4096));
  EXPECT_FALSE(sink.pages.back().ended);
  ASSERT_TRUE(stream.Write(page.data() + 4096, 4096));
  EXPECT_TRUE(sink.pages.back().complete);
}

TEST(PageStream, ForeignOrCutShortPagesAreThrownAway) {
  struct Case {
    const char* name;
    Bytes stream;
    PageStream::Failure failure;
    int failedPage;
    size_t delivered;
  };
  Bytes one = BmpPage(8192, '1');
  Bytes half = BmpPage(8192, '2');
  half.resize(4000);
  Bytes tooLarge = BmpPage(100, '1');
  tooLarge[2] = 1, tooLarge[3] = 0, tooLarge[4] = 0, tooLarge[5] = 0x40;  // 1 GiB + 1
  // Ghostscript's header of a page far larger than any paper: its 32-bit
  // file size wrapped, its width and height (83333 pixels each) did not.
  Bytes wrapped = BmpPage(100, '1');
  for (size_t at : {18u, 22u}) wrapped[at] = 0x85, wrapped[at + 1] = 0x45, wrapped[at + 2] = 0x01, wrapped[at + 3] = 0;
  Bytes lying = BmpPage(100, '1');
  lying[2] = 57;  // shorter than its own pixels
  const std::vector<Case> cases = {
      {"no BMP at all", Bytes(10000, 'x'), PageStream::Failure::kNotBmp, 1, 0},
      {"foreign second page", Concat({one, Bytes(10000, 'x')}), PageStream::Failure::kNotBmp, 2, 1},
      {"page too large", tooLarge, PageStream::Failure::kTooLarge, 1, 0},
      {"second page far too large", Concat({one, wrapped}), PageStream::Failure::kTooLarge, 2, 1},
      {"file size shorter than its pixels", lying, PageStream::Failure::kNotBmp, 1, 0},
      {"stream ends inside a page", Concat({one, half}), PageStream::Failure::kIncomplete, 2, 1},
      {"stream ends inside a header", Concat({one, Bytes(one.begin(), one.begin() + 20)}),
       PageStream::Failure::kIncomplete, 2, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemorySink sink;
    PageStream stream(PageStream::Layout::kBmpSequence, sink);
    if (Feed(stream, c.stream, 4096)) stream.Finish();
    EXPECT_EQ(stream.GetFailure(), c.failure);
    EXPECT_EQ(stream.GetFailedPage(), c.failedPage);
    EXPECT_EQ(sink.Delivered().size(), c.delivered);
    for (const auto& page : sink.pages) EXPECT_TRUE(page.ended);
    EXPECT_FALSE(stream.Write(one.data(), one.size()));  // refused from now on
  }
}

TEST(PageStream, APageThatCannotBeStoredStopsTheStream) {
  Bytes job = Concat({BmpPage(8192, '1'), BmpPage(8192, '2'), BmpPage(8192, '3')});
  for (bool failWrite : {false, true}) {
    SCOPED_TRACE(failWrite ? "write fails" : "create fails");
    MemorySink sink;
    (failWrite ? sink.failWriteAt : sink.failBeginAt) = 2;
    PageStream stream(PageStream::Layout::kBmpSequence, sink);
    EXPECT_FALSE(Feed(stream, job, 4096));
    EXPECT_EQ(stream.GetFailure(), PageStream::Failure::kCannotStore);
    EXPECT_EQ(stream.GetFailedPage(), 2);
    EXPECT_EQ(sink.Delivered().size(), 1u);
    for (const auto& page : sink.pages) EXPECT_TRUE(page.ended);
  }
}

TEST(PageStream, AnyOtherDeviceGivesOnePageOfEverything) {
  Bytes data(10000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<BYTE>(i * 7);
  MemorySink sink;
  PageStream stream(PageStream::Layout::kSingleFile, sink);
  ASSERT_TRUE(Feed(stream, data, 4096));
  EXPECT_FALSE(sink.pages.back().ended);  // only the end of the stream ends it
  stream.Finish();
  EXPECT_EQ(sink.Delivered(), std::vector<Bytes>{data});

  MemorySink empty;
  PageStream nothing(PageStream::Layout::kSingleFile, empty);
  nothing.Finish();
  EXPECT_TRUE(empty.pages.empty());
}

TEST(PageStream, AnAbandonedStreamThrowsItsOpenPageAway) {
  MemorySink sink;
  {
    PageStream stream(PageStream::Layout::kBmpSequence, sink);
    Bytes page = BmpPage(8192, '1');
    ASSERT_TRUE(stream.Write(page.data(), 5000));
  }
  ASSERT_EQ(sink.pages.size(), 1u);
  EXPECT_TRUE(sink.pages[0].ended);
  EXPECT_FALSE(sink.pages[0].complete);
}

}  // namespace
