// The network file ("PRAVEN.DAT"): a 120-byte header of 4-byte little-endian
// words followed by blocks of single reals and integers whose sizes follow
// from the header. One layout, used by the reader and by the writer.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace wendlib {

constexpr int kHeaderWords = 30;
constexpr int kMaxClasses = 50;        // the classification buffer holds 52 scores
constexpr int kMaxLayerUnits = 65536;  // inputs or hidden units of one net
constexpr std::size_t kMaxNetworkFileBytes = 256u << 20;

class NetworkFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct NetworkFile {
  bool oneNetPerClass = false;
  std::int32_t inputCount = 0;
  std::int32_t hiddenCount = 0;
  std::int32_t classCount = 0;
  float gain = 1;
  bool hasPrototypes = false;
  float prototypeScale = 1;
  // The other header words (settings of the tool that wrote the file): kept
  // as read, never interpreted. Indexed by word (byte offset / 4); the words
  // of the fields above are unused here.
  std::array<std::uint32_t, kHeaderWords> reserved{};

  // Row by row: [net][unit], [net][unit][input], [net][output], [net][output][unit].
  std::vector<float> hiddenBias, hiddenWeight, outputBias, outputWeight;

  // Prototype tables (hasPrototypes only). prototypeCounts has classCount + 1
  // entries (the last is not used); P is the sum of the others.
  std::vector<std::int32_t> prototypeCounts;
  std::vector<float> meanTolerance;    // [P], before scaling
  std::vector<float> meanValue;        // [P]
  std::vector<float> protoHidden;      // [P][net][unit], classCount nets
  std::vector<float> hiddenTolerance;  // [net][unit], before scaling
  std::vector<std::int32_t> classRange;    // [class][first, last], 1-based, inclusive
  std::vector<std::int32_t> watchedUnits;  // [net][unit a, unit b], 1-based

  int NetCount() const { return oneNetPerClass ? classCount : 1; }
  int OutputsPerNet() const { return oneNetPerClass ? 1 : classCount; }
  // P: the number of prototypes.
  std::size_t PrototypeTotal() const;
};

// Parses a whole network file; every count and size is checked against the
// bytes present before it is used. Throws NetworkFileError.
NetworkFile ParseNetworkFile(std::span<const std::uint8_t> bytes);
NetworkFile ReadNetworkFile(const std::string& path);

// The file's bytes; throws NetworkFileError when the tables do not match the header.
std::vector<std::uint8_t> SerializeNetworkFile(const NetworkFile& network);
void WriteNetworkFile(const std::string& path, const NetworkFile& network);

}  // namespace wendlib
