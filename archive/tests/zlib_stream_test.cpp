// Inflating the archive's streams: the fast whole-file decoder, its growing
// buffer and the streaming fallback for large files give the same bytes and
// refuse the same damage.
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>

#include "../src/zlib_stream.h"

namespace {

using Inflater = bool (*)(const std::uint8_t*, std::size_t, const std::function<void(const char*, std::size_t)>&);

// Clears out first, because the same string is refilled by the second inflater of each case; every
// piece the inflater hands to the callback is appended in order, and the inflater's own result is
// returned.
bool Inflate(Inflater inflater, const std::string& stream, std::string& out) {
  out.clear();
  return inflater(reinterpret_cast<const std::uint8_t*>(stream.data()), stream.size(),
                  [&](const char* bytes, std::size_t length) { out.append(bytes, length); });
}

// The fixed seed 11 makes every call of the same size give the same bytes; char(random()) keeps
// the low eight bits of each draw, data level 9 can barely shrink.
std::string RandomBytes(std::size_t size) {
  std::mt19937 random(11);
  std::string bytes(size, '\0');
  for (auto& c : bytes) c = char(random());
  return bytes;
}

// Sizes run from 0 bytes through 600 × 1024 = 614 400, 5 << 20 = 5 242 880 plus 1 000 and 17 << 20
// = 17 825 792 plus 3; both inflaters must give each back byte for byte.
TEST(ZlibStreamTest, WholeAndInPiecesGiveTheFileAtEverySize) {
  struct Case {
    const char* what;
    std::string data;
  } cases[] = {
      {"empty", ""},
      {"small", "toner savings"},
      {"incompressible", RandomBytes(600 * 1024)},
      {"far beyond the first guess", std::string(5 << 20, 'p') + RandomBytes(1000)},
      {"too large to inflate whole", std::string(17 << 20, '\0') + "end"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string stream = rumbo::CompressLevel9(c.data);
    std::string out;
    ASSERT_TRUE(Inflate(rumbo::InflateStream, stream, out));
    // Comparing with == rather than EXPECT_EQ keeps a failure from printing megabytes; only the
    // size that came out is shown.
    EXPECT_TRUE(out == c.data) << out.size();
    ASSERT_TRUE(Inflate(rumbo::InflateStreamInPieces, stream, out));
    EXPECT_TRUE(out == c.data) << out.size();
  }
}

TEST(ZlibStreamTest, DamagedStreamsAreRefusedByBoth) {
  const std::string good = rumbo::CompressLevel9(std::string(3000, 'z') + "tail");
  std::string badChecksum = good;
  // The last four bytes of a zlib stream are the Adler-32 of the data, so this leaves the
  // compressed data readable but its check wrong.
  badChecksum.back() ^= 1;
  std::string badHeader = good;
  // Byte 1 holds check bits that make the first two bytes, read as one 16-bit number, a multiple
  // of 31; flipping its low bit breaks that.
  badHeader[1] ^= 1;
  // A stream that needs a preset dictionary the archive cannot carry.
  std::string withDictionary(100, '\0');
  {
    z_stream z{};
    deflateInit(&z, 9);
    deflateSetDictionary(&z, reinterpret_cast<const Bytef*>("dictionary"), 10);
    const std::string data = "dictionary words";
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(withDictionary.data());
    z.avail_out = uInt(withDictionary.size());
    ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    withDictionary.resize(z.total_out);
    deflateEnd(&z);
  }
  const struct {
    const char* what;
    std::string stream;
  } cases[] = {
      {"nothing", ""},
      {"cut short", good.substr(0, good.size() - 5)},
      {"only the header", good.substr(0, 2)},
      {"followed by more bytes", good + "x"},
      {"followed by a second stream", good + good},
      {"wrong checksum", badChecksum},
      {"wrong header check", badHeader},
      {"preset dictionary", withDictionary},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string out;
    EXPECT_FALSE(Inflate(rumbo::InflateStream, c.stream, out));
    EXPECT_FALSE(Inflate(rumbo::InflateStreamInPieces, c.stream, out));
  }
}

}  // namespace
