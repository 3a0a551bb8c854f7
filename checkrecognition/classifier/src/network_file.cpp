/*
 * Converts between the network file's bytes and a NetworkFile in both directions through one
 * template, Transfer, which walks the 30 header words and then the weight and prototype tables in
 * file order. A Reader drives Transfer to fill the struct, and a Writer drives it to emit one.
 * Header counts are range-checked before any table size is derived from them. Each table's length
 * is checked against the bytes left before it is allocated, so a short or inconsistent file ends
 * in NetworkFileError. ReadNetworkFile and WriteNetworkFile wrap the two directions with file I/O.
 */
#include "network_file.h"

#include <bit>
#include <cstring>
#include <fstream>
#include <iterator>
#include <type_traits>

namespace wendlib {
namespace {

// Header words that carry the fields the classifier uses.
enum HeaderWord {
  kOneNetPerClass = 0,
  kInputCount = 1,
  kHiddenCount = 2,
  kClassCount = 3,
  kGain = 4,
  kHasPrototypes = 15,
  kPrototypeScale = 16,
};

// Reads 4-byte little-endian words; a block is sized only after its length
// has been checked against the bytes left.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  void Word(std::uint32_t& value) {
    // Need(1) before the four byte reads keeps pos_ at most bytes_.size(), so the subtraction in
    // Need cannot wrap.
    Need(1);
    value = std::uint32_t(bytes_[pos_]) | std::uint32_t(bytes_[pos_ + 1]) << 8 |
            std::uint32_t(bytes_[pos_ + 2]) << 16 | std::uint32_t(bytes_[pos_ + 3]) << 24;
    pos_ += 4;
  }
  void Int(std::int32_t& value) {
    std::uint32_t w;
    Word(w);
    value = std::bit_cast<std::int32_t>(w);
  }
  void Real(float& value) {
    std::uint32_t w;
    Word(w);
    value = std::bit_cast<float>(w);
  }
  void Flag(bool& value) {
    std::uint32_t w;
    Word(w);
    // Any nonzero word reads as true, while Writer writes 1, so a flag word of 7 becomes 1 after a
    // round trip.
    value = w != 0;
  }
  template <class T>
  void Block(std::vector<T>& values, std::size_t count) {
    // Checking before resize means a header asking for, say, a million words in a 200-byte file
    // throws instead of allocating them.
    Need(count);
    values.resize(count);
    for (auto& v : values) {
      if constexpr (std::is_same_v<T, float>) Real(v); else Int(v);
    }
  }
  void Finish() const {
    if (pos_ != bytes_.size()) throw NetworkFileError("network file has data after its last table");
  }

 private:
  void Need(std::size_t words) const {
    // The division drops a trailing 1 to 3 bytes, so they never count as a word; Finish then
    // refuses them.
    if (words > (bytes_.size() - pos_) / 4) throw NetworkFileError("network file is shorter than its header says");
  }
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

class Writer {
 public:
  void Word(std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(std::uint8_t(value >> (8 * i)));
  }
  void Int(std::int32_t value) { Word(std::bit_cast<std::uint32_t>(value)); }
  void Real(float value) { Word(std::bit_cast<std::uint32_t>(value)); }
  void Flag(bool value) { Word(value ? 1u : 0u); }
  template <class T>
  void Block(const std::vector<T>& values, std::size_t count) {
    // Sizes must match exactly, or the written blocks would no longer line up with the header's
    // counts.
    if (values.size() != count) throw NetworkFileError("network table does not have the size its header gives");
    for (auto v : values) {
      if constexpr (std::is_same_v<T, float>) Real(v); else Int(v);
    }
  }
  void Finish() const {}
  std::vector<std::uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
};

void CheckHeader(const NetworkFile& n) {
  if (n.inputCount < 1 || n.inputCount > kMaxLayerUnits) throw NetworkFileError("network file has a bad input count");
  if (n.hiddenCount < 1 || n.hiddenCount > kMaxLayerUnits) throw NetworkFileError("network file has a bad hidden-unit count");
  if (n.classCount < 1 || n.classCount > kMaxClasses) throw NetworkFileError("network file has a bad class count");
}

void CheckPrototypeTables(const NetworkFile& n) {
  const auto total = static_cast<std::int64_t>(n.PrototypeTotal());
  for (int c = 0; c < n.classCount; ++c) {
    const std::int32_t first = n.classRange[2 * c], last = n.classRange[2 * c + 1];
    // An empty range (last < first) is allowed: that class is always refused.
    if (last >= first && (first < 1 || last > total)) throw NetworkFileError("network file has a bad prototype range");
    // Each class's two watched units must lie in 1..hiddenCount, because NetworkState subtracts
    // one and indexes hidden_ with them.
    for (int k = 0; k < 2; ++k) {
      const std::int32_t unit = n.watchedUnits[2 * c + k];
      if (unit < 1 || unit > n.hiddenCount) throw NetworkFileError("network file watches a hidden unit it does not have");
    }
  }
}

// The layout, once, for both directions. Io is Reader or Writer; N is
// NetworkFile or const NetworkFile accordingly.
template <class Io, class N>
void Transfer(Io& io, N& n) {
  for (int w = 0; w < kHeaderWords; ++w) {
    switch (w) {
      case kOneNetPerClass: io.Flag(n.oneNetPerClass); break;
      case kInputCount: io.Int(n.inputCount); break;
      case kHiddenCount: io.Int(n.hiddenCount); break;
      case kClassCount: io.Int(n.classCount); break;
      case kGain: io.Real(n.gain); break;
      case kHasPrototypes: io.Flag(n.hasPrototypes); break;
      case kPrototypeScale: io.Real(n.prototypeScale); break;
      // Header words other than the seven fields pass through reserved unchanged; reserved entries
      // at the field words stay 0 after reading and are not written.
      default: io.Word(n.reserved[w]); break;
    }
  }
  // Placed between header and tables in both directions: reading rejects bad counts before they
  // size any Block, and writing refuses a struct whose counts are out of range.
  CheckHeader(n);
  // Example: one net, 3 inputs, 2 hidden units and 4 classes give blocks of 2, 6, 4 and 8 words, a
  // 200-byte file without prototypes; with oneNetPerClass and 3 classes the blocks are 6, 18, 3
  // and 6.
  const std::size_t nets = n.NetCount(), outputs = n.OutputsPerNet(), hidden = n.hiddenCount,
                    inputs = n.inputCount, classes = n.classCount;
  io.Block(n.hiddenBias, nets * hidden);
  io.Block(n.hiddenWeight, nets * hidden * inputs);
  io.Block(n.outputBias, nets * outputs);
  io.Block(n.outputWeight, nets * outputs * hidden);
  if (n.hasPrototypes) {
    io.Block(n.prototypeCounts, classes + 1);
    // Depends on prototypeCounts already being transferred; counts {1, 1, 5} for two classes give
    // P = 2, and a negative count throws.
    const std::size_t prototypes = n.PrototypeTotal();
    io.Block(n.meanTolerance, prototypes);
    io.Block(n.meanValue, prototypes);
    io.Block(n.protoHidden, prototypes * classes * hidden);
    io.Block(n.hiddenTolerance, classes * hidden);
    io.Block(n.classRange, classes * 2);
    io.Block(n.watchedUnits, classes * 2);
    CheckPrototypeTables(n);
  }
  io.Finish();
}

}  // namespace

std::size_t NetworkFile::PrototypeTotal() const {
  std::size_t total = 0;
  for (int c = 0; c < classCount && c < int(prototypeCounts.size()); ++c) {
    if (prototypeCounts[c] < 0) throw NetworkFileError("network file has a negative prototype count");
    total += std::size_t(prototypeCounts[c]);
  }
  return total;
}

NetworkFile ParseNetworkFile(std::span<const std::uint8_t> bytes) {
  NetworkFile network;
  Reader reader(bytes);
  Transfer(reader, network);
  return network;
}

std::vector<std::uint8_t> SerializeNetworkFile(const NetworkFile& network) {
  Writer writer;
  Transfer(writer, network);
  return writer.Take();
}

NetworkFile ReadNetworkFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw NetworkFileError("cannot open network file " + path);
  std::vector<std::uint8_t> bytes;
  char chunk[1 << 16];
  // The final partial chunk fails read but leaves its bytes counted in gcount, so the loop still
  // appends them before ending.
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    // Checked before inserting, so no more than kMaxNetworkFileBytes is ever buffered.
    if (bytes.size() + std::size_t(in.gcount()) > kMaxNetworkFileBytes)
      throw NetworkFileError("network file is too large: " + path);
    bytes.insert(bytes.end(), chunk, chunk + in.gcount());
  }
  if (in.bad()) throw NetworkFileError("cannot read network file " + path);
  return ParseNetworkFile(bytes);
}

void WriteNetworkFile(const std::string& path, const NetworkFile& network) {
  // Serialising first makes a table and header mismatch throw before the stream truncates an
  // existing file.
  const auto bytes = SerializeNetworkFile(network);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  out.close();
  // Checked after close, so a failed open, write or flush all report here.
  if (!out) throw NetworkFileError("cannot write network file " + path);
}

}  // namespace wendlib
