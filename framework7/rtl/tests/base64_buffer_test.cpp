/*
 * Tests the base 64 encoder and decoder, and CBuffer's size, copy, text and stream round trips. It
 * also tests the block loop of CAbstractBufferProcessor, driven through the CCopier subclass,
 * which copies input to output and records the final flag of each block. Encode and Decode are
 * helpers over the encoder and over a decoder fed through its Lines.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "framework7/rtl/base64.h"
#include "framework7/rtl/buffer.h"
#include "framework7/rtl/buffer_processor.h"
#include "framework7/rtl/exceptions.h"
#include "framework7/rtl/memory_service.h"

namespace fw7 {
namespace {

std::string Encode(const std::string& s) { return CBase64Encoder::Encode(s.data(), s.size()); }

std::string Decode(const std::string& text) {
  TOwned<CBase64Decoder> d(New<CBase64Decoder>());
  d->Lines().SetText(text);
  d->Decode();
  return std::string(reinterpret_cast<const char*>(d->Output()), d->OutputSize());
}

TEST(Base64, EncodesWithPaddingAndLinesOf72) {
  // Each 3 bytes give 4 characters, shorter input is padded with "=", and every line ends in CR
  // LF. Empty input gives no line at all.
  EXPECT_EQ(Encode("abc"), "YWJj\r\n");
  EXPECT_EQ(Encode("ab"), "YWI=\r\n");
  EXPECT_EQ(Encode("a"), "YQ==\r\n");
  EXPECT_EQ(Encode(""), "");
  const std::string line54 = Encode(std::string(54, 'x'));
  // 54 bytes fill exactly 72 characters, then CR LF follows: 74 in all.
  EXPECT_EQ(line54.size(), 74u);
  EXPECT_EQ(line54.substr(72), "\r\n");
  const std::string line55 = Encode(std::string(55, 'x'));
  EXPECT_EQ(line55.find("\r\n"), 72u);
  // The 55th byte starts a second line of 4 padded characters: 72 + 2 + 4 + 2 = 80.
  EXPECT_EQ(line55.size(), 72u + 2 + 4 + 2);
}

TEST(Base64, DecodesLinesAndRefusesBadCharacters) {
  EXPECT_EQ(Decode("YWJj"), "abc");
  EXPECT_EQ(Decode("YQ=="), "a");
  const std::string long55(55, 'q');
  EXPECT_EQ(Decode(Encode(long55)), long55);
  // Spaces and tabs inside a line are refused like any other character outside the alphabet.
  for (const char* bad : {"YW Jj", "YW\tJj", "YW*j"}) {
    EXPECT_THROW(Decode(bad), CBase64Exception) << bad;
  }
  try {
    Decode("YW!j");
    FAIL();
  } catch (const CBase64Exception& e) {
    EXPECT_EQ(e.Message(), "Invalid base 64 decoding value: '!'");
  }
}

TEST(Base64, PaddingOnlyAtTheEnd) {
  EXPECT_EQ(Decode("YWI=\r\n"), "ab");
  // Data after "=" would land at the wrong bit position: refused.
  TOwned<CBase64Decoder> d(New<CBase64Decoder>());
  // Two groups run together, the first of them already padded.
  d->Lines().SetText("YQ==YWJj");
  try {
    d->Decode();
    FAIL();
  } catch (const CBase64Exception& e) {
    EXPECT_EQ(e.Message(), "Invalid base 64 decoding value: '='");
  }
  EXPECT_EQ(d->OutputSize(), 1u);  // what came before the error is kept
}

TEST(Buffer, SizeCopyAndText) {
  TOwned<CBuffer> small(New<CBuffer>()), big(New<CBuffer>());
  small->SetSize(10);
  std::memset(small->Data(), 7, 10);
  big->SetSize(20);
  // The copy is limited by the source's 10 bytes, not by the count of 100. big keeps its size of
  // 20, and the rest of it stays zero.
  big->CopyFrom(*small, 100);
  EXPECT_EQ(big->Size(), 20u);
  EXPECT_EQ(big->Data()[9], 7);
  EXPECT_EQ(big->Data()[10], 0);
  TOwned<CBuffer> copy(New<CBuffer>());
  copy->Assign(small.get());
  EXPECT_TRUE(copy->Equals(small.get()));
  EXPECT_FALSE(copy->Equals(big.get()));
  // The text is base 64: "YWJj" sets the 3 bytes of "abc", and AsText encodes them back with the
  // line end.
  copy->SetAsText("YWJj");
  EXPECT_EQ(copy->Size(), 3u);
  EXPECT_EQ(copy->AsText(), "YWJj\r\n");
  copy->SetSize(0);
  // An empty buffer holds no memory and prints as empty text.
  EXPECT_EQ(copy->Data(), nullptr);
  EXPECT_EQ(copy->AsText(), "");
}

TEST(Buffer, RawPersistenceRoundTripsAndRefusesAnOversizedLength) {
  TOwned<CBuffer> b(New<CBuffer>());
  b->SetAsText("AAECAw==");
  TMemoryStream stream;
  Supports<IRawPersistent>(b.get())->SaveToStream(stream);
  // Saving 4 data bytes writes 8 bytes to the stream.
  EXPECT_EQ(stream.Size(), 8);
  stream.SetPosition(0);
  TOwned<CBuffer> back(New<CBuffer>());
  back->LoadFromStream(stream);
  EXPECT_TRUE(back->Equals(b.get()));
  TMemoryStream lying(std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0x7F, 1});
  // Per the test's name, a stored length the stream cannot back must raise EReadError instead of
  // loading.
  EXPECT_THROW(back->LoadFromStream(lying), EReadError);
}

// Copies blocks, doubling nothing: a processor in its simplest form.
class CCopier : public CAbstractBufferProcessor {
 public:
  using CAbstractBufferProcessor::CAbstractBufferProcessor;
  std::vector<bool> finals;
  std::int64_t overrun = 0;
  std::function<void()> during;
  std::int64_t GetInputBlockSize() override { return BlockSize; }
  std::int64_t GetOutputBlockSize() override { return BlockSize; }
  std::int64_t Process(const void* in, std::int64_t n, bool final, std::int64_t, void* out) override {
    finals.push_back(final);
    if (during) during();
    std::memmove(out, in, std::size_t(n));
    // overrun lets a test report more output than the block holds.
    return n + overrun;
  }
};

TEST(BufferProcessor, StreamsBlocksAndReportsProgress) {
  TOwned<CCopier> p(New<CCopier>(nullptr));
  p->BlockSize = 4;
  const std::string input = "0123456789";
  std::size_t at = 0;
  std::string output;
  std::vector<int> progress;
  p->OnGetSize = [&](CAbstractBufferProcessor*) { return std::int64_t(input.size()); };
  p->OnRead = [&](CAbstractBufferProcessor*, void* buffer, std::int64_t count, bool& eof) {
    const std::size_t n = std::min<std::size_t>(std::size_t(count), input.size() - at);
    std::memcpy(buffer, input.data() + at, n);
    at += n;
    eof = at == input.size();
    return std::int64_t(n);
  };
  p->OnWrite = [&](CAbstractBufferProcessor*, const void* buffer, std::int64_t count, bool) {
    output.append(static_cast<const char*>(buffer), std::size_t(count));
  };
  p->OnProgress = [&](CExecutableComponent*, std::int32_t pos, std::int32_t) { progress.push_back(pos); };
  p->Execute();
  EXPECT_EQ(output, input);
  EXPECT_EQ(p->ProcessedSize(), 10u);
  // Block size 4 over 10 bytes reads 4, 4 and 2. Progress reports the running totals, and only the
  // last block is final.
  EXPECT_EQ(progress, (std::vector<int>{4, 8, 10}));
  EXPECT_EQ(p->finals, (std::vector<bool>{false, false, true}));
}

TEST(BufferProcessor, FirstBlockWithEofIsFinalAndOverrunsAreRefused) {
  TOwned<CCopier> p(New<CCopier>(nullptr));
  p->OnRead = [](CAbstractBufferProcessor*, void*, std::int64_t, bool& eof) {
    eof = true;
    return std::int64_t(3);
  };
  p->Execute();
  // EOF on the first read makes that first block final.
  EXPECT_EQ(p->finals, (std::vector<bool>{true}));
  // Returning 3 + 5000 bytes exceeds the output block, which must raise.
  p->overrun = 5000;
  try {
    p->Execute();
    FAIL();
  } catch (const CBufferException& e) {
    EXPECT_EQ(e.Message(), "Buffer overflow.");
  }
}

TEST(BufferProcessor, BlocksCannotChangeWhileRunning) {
  TOwned<CCopier> p(New<CCopier>(nullptr));
  char in[4] = "abc", out[4] = {};
  // With input and output set as memory blocks, the run needs no OnRead or OnWrite.
  p->SetInput(in);
  p->SetInputSize(3);
  p->SetOutput(out);
  p->SetOutputSize(4);
  p->Execute();
  EXPECT_EQ(std::string(out), "abc");
  EXPECT_EQ(p->ProcessedSize(), 3u);
  // Changing the output from inside Process must be refused with CExecuteException.
  p->during = [&] { p->SetOutput(nullptr); };
  EXPECT_THROW(p->Execute(), CExecuteException);
}

}  // namespace
}  // namespace fw7
