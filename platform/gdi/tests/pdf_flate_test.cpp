#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "../src/pdf_document.h"

namespace {

std::string Inflate(const std::string& stream, std::size_t size) {
  std::string out(size, '\0');
  uLongf got = static_cast<uLongf>(size);
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &got, reinterpret_cast<const Bytef*>(stream.data()),
                       static_cast<uLong>(stream.size())),
            Z_OK);
  out.resize(got);
  return out;
}

// Every sample comes back from a zlib stream that any reader takes: nothing,
// one byte, paper white, and noise that cannot be compressed at all (stored
// blocks, one more than a stored block holds, and many of them).
TEST(FlateStream, AnyReaderGetsTheSamplesBack) {
  std::mt19937 random(5);
  auto noise = [&random](std::size_t size) {
    std::string text(size, '\0');
    for (char& c : text) c = static_cast<char>(random());
    return text;
  };
  const std::vector<std::string> samples = {"", "x", std::string(1 << 20, '\xFF'), noise(65535), noise(65536),
                                            noise(3 << 20)};
  for (const std::string& input : samples) {
    SCOPED_TRACE(input.size());
    platform::pdf::FlateStream stream;
    // Added in pieces, the way an image's rows come.
    for (std::size_t at = 0; at < input.size(); at += 4000)
      stream.Add(input.data() + at, std::min<std::size_t>(4000, input.size() - at));
    const std::string compressed = stream.Finish();
    EXPECT_EQ(Inflate(compressed, input.size() + 1), input);
    if (input.size() == (1u << 20)) {
      EXPECT_LT(compressed.size(), 10000u);  // paper compresses to almost nothing
    }
  }
}

}  // namespace
