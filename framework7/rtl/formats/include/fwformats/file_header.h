// The framework's 62-byte file header (little-endian, at offset 0):
//   0  4  signature characters
//   4  2  header size, signed 16-bit (62)
//   6  4  Major * 65536 + Minor
//  10 40  description, padded with NUL bytes
//  50  4  Build * 65536 + Revision
//  54  8  reserved, zero
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fwformats {

inline constexpr std::size_t kFileHeaderSize = 62;
inline constexpr std::size_t kFileHeaderDescriptionSize = 40;
inline constexpr std::string_view kDefaultFileSignature = "VOSK";

struct FileHeaderRecord {
  std::array<char, 4> signature{};
  std::int16_t headerSize = static_cast<std::int16_t>(kFileHeaderSize);
  std::int32_t version = 0;  // Major * 65536 + Minor
  std::array<char, kFileHeaderDescriptionSize> description{};
  std::int32_t build = 0;  // Build * 65536 + Revision

  std::string Signature() const { return std::string(signature.data(), signature.size()); }
  // The description up to its first NUL.
  std::string Description() const;
  void SetSignature(std::string_view text);
  void SetDescription(std::string_view text);
};

// Decodes up to 62 bytes; missing bytes read as zero.
FileHeaderRecord DecodeFileHeader(const std::uint8_t* bytes, std::size_t size);
std::array<std::uint8_t, kFileHeaderSize> EncodeFileHeader(const FileHeaderRecord& header);

// Where the header ends for a stored header size: the stored size when it is
// 0 to 61, else 62 (a negative or larger size never reads past the record).
std::size_t FileHeaderEnd(std::int16_t storedSize);

}  // namespace fwformats
