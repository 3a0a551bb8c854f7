/*
 * Tests the network file writer and reader against the small check-reader network: header words
 * sit at fixed little-endian offsets, a round trip gives the same bytes, a file without prototypes
 * ends after the output weights, and every truncation or count or index that does not fit raises
 * NetworkFileError.
 */
#include "network_file.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>

#include "small_network.h"
#include "testing/machine_root_fixture.h"

namespace wendlib {
namespace {

std::vector<std::uint8_t> SmallFile() { return SerializeNetworkFile(SmallCheckReaderNetwork()); }

// Stores value low byte first, the order the word lambda below reads; offset + 3 must lie inside
// bytes.
void PutWord(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = std::uint8_t(value >> (8 * i));
}

TEST(NetworkFile, WritesTheHeaderAtItsOffsetsAndReadsBackWhatItWrote) {
  NetworkFile n = SmallCheckReaderNetwork();
  n.reserved[5] = 0xDEADBEEF;  // a reserved value is kept as read
  const auto bytes = SerializeNetworkFile(n);
  ASSERT_GE(bytes.size(), 120u);
  // Assembles four bytes little-endian, so the checks do not depend on the host's byte order.
  auto word = [&](std::size_t offset) {
    return std::uint32_t(bytes[offset]) | std::uint32_t(bytes[offset + 1]) << 8 | std::uint32_t(bytes[offset + 2]) << 16 |
           std::uint32_t(bytes[offset + 3]) << 24;
  };
  EXPECT_EQ(word(0), 1u);
  // Offsets 4, 8 and 12 hold the 27 inputs, 4 hidden units and 14 classes; the refusal test
  // corrupts these same words.
  EXPECT_EQ(word(4), 27u);
  EXPECT_EQ(word(8), 4u);
  EXPECT_EQ(word(12), 14u);
  EXPECT_EQ(std::bit_cast<float>(word(16)), 1.0f);
  EXPECT_EQ(word(20), 0xDEADBEEFu);
  EXPECT_EQ(word(60), 1u);
  // The first hidden bias follows the header.
  EXPECT_EQ(std::bit_cast<float>(word(120)), n.hiddenBias[0]);

  const NetworkFile back = ParseNetworkFile(bytes);
  EXPECT_EQ(back.reserved[5], 0xDEADBEEFu);
  EXPECT_EQ(back.hiddenWeight, n.hiddenWeight);
  EXPECT_EQ(back.outputWeight, n.outputWeight);
  EXPECT_EQ(back.protoHidden, n.protoHidden);
  EXPECT_EQ(back.classRange, n.classRange);
  // Writing the parsed copy must reproduce the bytes exactly, so no field is lost or rewritten on
  // the way through.
  EXPECT_EQ(SerializeNetworkFile(back), bytes);
}

TEST(NetworkFile, WithoutPrototypesEndsAfterTheOutputWeights) {
  NetworkFile n = SmallCheckReaderNetwork();
  n.hasPrototypes = false;
  n.prototypeCounts.clear();
  n.meanTolerance.clear();
  n.meanValue.clear();
  n.protoHidden.clear();
  n.hiddenTolerance.clear();
  n.classRange.clear();
  n.watchedUnits.clear();
  // Worked size: 14*4 hidden biases, 14*4*27 = 1512 hidden weights, 14 output biases and 14*4
  // output weights make 1638 four-byte values, 6672 bytes with the 120-byte header.
  const auto bytes = SerializeNetworkFile(n);
  // 14 nets of 4 hidden units over 27 inputs, one output each.
  EXPECT_EQ(bytes.size(), 120u + 4 * (14 * 4 + 14 * 4 * 27 + 14 + 14 * 4));
  EXPECT_FALSE(ParseNetworkFile(bytes).hasPrototypes);
}

TEST(NetworkFile, EveryCutOfAFileIsRefused) {
  const auto bytes = SmallFile();
  // Every prefix, from empty to one byte short, must be refused.
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    EXPECT_THROW(ParseNetworkFile(std::span(bytes.data(), length)), NetworkFileError) << "length " << length;
  }
}

// Files whose counts lie: each must be refused before anything is sized by them.
TEST(NetworkFile, RefusesCountsAndIndexesThatDoNotFit) {
  const auto good = SmallFile();
  // The last 56 words are the two tables of 14 pairs, so tables is the offset of the first
  // classRange entry.
  const std::size_t tables = good.size() - 4 * (14 * 2 + 14 * 2);  // classRange, then watchedUnits
  // Just past the output weights, where the prototype counts begin (6672).
  const std::size_t counts = 120 + 4 * (14 * 4 + 14 * 4 * 27 + 14 + 14 * 4);
  struct Case {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> change;
  } cases[] = {
      {"zero inputs", [](auto& b) { PutWord(b, 4, 0); }},
      {"negative hidden count", [](auto& b) { PutWord(b, 8, 0xFFFFFFFF); }},
      {"huge hidden count", [](auto& b) { PutWord(b, 8, 0x7FFFFFFF); }},
      {"51 classes", [](auto& b) { PutWord(b, 12, 51); }},
      {"more classes than tables", [](auto& b) { PutWord(b, 12, 20); }},
      {"negative prototype count", [&](auto& b) { PutWord(b, counts, 0xFFFFFFFF); }},
      {"huge prototype count", [&](auto& b) { PutWord(b, counts, 0x7FFFFFFF); }},
      {"range past the prototypes", [&](auto& b) { PutWord(b, tables + 4, 15); }},
      {"range starting at 0", [&](auto& b) { PutWord(b, tables, 0); }},
      {"watched unit 0", [&](auto& b) { PutWord(b, tables + 4 * 28, 0); }},
      {"watched unit past the hidden layer", [&](auto& b) { PutWord(b, tables + 4 * 29, 5); }},
      {"data after the last table", [](auto& b) { b.push_back(0); }},
  };
  for (const auto& c : cases) {
    // A fresh copy per case, so each file carries only that case's change.
    auto bytes = good;
    c.change(bytes);
    EXPECT_THROW(ParseNetworkFile(bytes), NetworkFileError) << c.what;
  }
  // An empty range (last before first) is allowed: that class is always refused.
  auto bytes = good;
  PutWord(bytes, tables, 3);
  PutWord(bytes, tables + 4, 2);
  // The reversed pair 3..2 still lies within 1..14, so parsing succeeds.
  EXPECT_NO_THROW(ParseNetworkFile(bytes));
}

TEST(NetworkFile, WriterRefusesTablesThatDoNotMatchTheHeader) {
  NetworkFile n = SmallCheckReaderNetwork();
  // One hidden weight short of what the header's counts imply.
  n.hiddenWeight.pop_back();
  EXPECT_THROW(SerializeNetworkFile(n), NetworkFileError);
}

class NetworkFileOnDisk : public testing_support::MachineRootTest {};

TEST_F(NetworkFileOnDisk, RoundTripsAndAMissingFileIsAnError) {
  const std::string path = root / "PRAVEN.DAT";
  WriteNetworkFile(path, SmallCheckReaderNetwork());
  EXPECT_EQ(ReadNetworkFile(path).classCount, 14);
  EXPECT_THROW(ReadNetworkFile(root / "missing.dat"), NetworkFileError);
}

}  // namespace
}  // namespace wendlib
