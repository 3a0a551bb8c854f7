// The update archive's reader on any bytes: what it accepts has every stream
// inside the archive's data and every entry path below the destination, and
// inflating a stream never reads past it; the whole-file decoder and zlib's
// streaming one agree on the bytes of every stream both take.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "../archive/src/zlib_stream.h"
#include "archive/rumbo_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  delphi::TMemoryStream stream(std::vector<std::uint8_t>(data, data + size));
  rumbo::CRumboArchive archive;
  archive.FileName = "fuzz.rar";
  try {
    archive.ReadHeader(stream);
    archive.ReadTable(stream);
  } catch (const std::exception&) {
    return 0;
  }
  for (const auto& entry : archive.Entries) {
    if (entry.Offset < rumbo::kFirstStreamPosition || std::uint64_t(entry.Offset) + entry.CompressedSize > size)
      __builtin_trap();
    const std::string path = entry.SafeRelativePath();
    std::size_t start = 0;
    for (std::size_t slash; start <= path.size(); start = slash + 1) {
      slash = path.find('/', start);
      if (slash == std::string::npos) slash = path.size();
      const std::string part = path.substr(start, slash - start);
      if (part.empty() || part == "." || part == "..") __builtin_trap();
    }
    // Both outputs as length and CRC-32: large files cost no copies.
    struct Digest {
      std::size_t length = 0;
      uLong crc = crc32(0, nullptr, 0);
      void Add(const char* bytes, std::size_t size) {
        length += size;
        crc = crc32_z(crc, reinterpret_cast<const Bytef*>(bytes), size);
      }
      bool operator==(const Digest&) const = default;
    } whole, pieces;
    const bool wholeTaken = rumbo::InflateStream(data + entry.Offset, entry.CompressedSize,
                                                 [&](const char* bytes, std::size_t length) { whole.Add(bytes, length); });
    const bool piecesTaken = rumbo::InflateStreamInPieces(
        data + entry.Offset, entry.CompressedSize, [&](const char* bytes, std::size_t length) { pieces.Add(bytes, length); });
    if (wholeTaken && piecesTaken && whole != pieces) __builtin_trap();
  }
  return 0;
}
