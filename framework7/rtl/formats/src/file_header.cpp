/*
 * Converts the 62-byte header between raw little-endian bytes and FileHeaderRecord. Decoding
 * copies the input into a zeroed buffer first, so a short input reads as zero in the fields it
 * lacks. Encoding leaves the reserved bytes 54 to 61 zero. FileHeaderEnd limits a stored header
 * size to the record's length.
 */
#include "fwformats/file_header.h"

#include <algorithm>
#include <cstring>

namespace fwformats {

namespace {
// Little-endian: p[0] is the least significant byte.
std::uint32_t Get32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
void Put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (8 * i));
}
}  // namespace

std::string FileHeaderRecord::Description() const {
  // With no NUL, all 40 characters are returned.
  auto end = std::find(description.begin(), description.end(), '\0');
  return std::string(description.begin(), end);
}

void FileHeaderRecord::SetSignature(std::string_view text) {
  // Filling first leaves NUL padding after shorter text; longer text is cut to 4 characters.
  signature.fill('\0');
  std::copy_n(text.begin(), std::min(text.size(), signature.size()), signature.begin());
}

void FileHeaderRecord::SetDescription(std::string_view text) {
  description.fill('\0');
  std::copy_n(text.begin(), std::min(text.size(), description.size()), description.begin());
}

FileHeaderRecord DecodeFileHeader(const std::uint8_t* bytes, std::size_t size) {
  std::array<std::uint8_t, kFileHeaderSize> raw{};
  // Skips the copy for an empty input, whose pointer may be null.
  if (size) std::memcpy(raw.data(), bytes, std::min(size, raw.size()));
  FileHeaderRecord h;
  std::memcpy(h.signature.data(), raw.data(), 4);
  // The two bytes are combined unsigned and then read as signed, so 0xFF 0xFF gives -1.
  h.headerSize = static_cast<std::int16_t>(std::uint16_t(raw[4] | raw[5] << 8));
  h.version = static_cast<std::int32_t>(Get32(raw.data() + 6));
  std::memcpy(h.description.data(), raw.data() + 10, kFileHeaderDescriptionSize);
  h.build = static_cast<std::int32_t>(Get32(raw.data() + 50));
  return h;
}

std::array<std::uint8_t, kFileHeaderSize> EncodeFileHeader(const FileHeaderRecord& h) {
  std::array<std::uint8_t, kFileHeaderSize> raw{};
  std::memcpy(raw.data(), h.signature.data(), 4);
  // Cast to unsigned 16-bit so a negative size keeps its two's-complement bytes.
  raw[4] = std::uint8_t(std::uint16_t(h.headerSize) & 0xFF);
  raw[5] = std::uint8_t(std::uint16_t(h.headerSize) >> 8);
  Put32(raw.data() + 6, static_cast<std::uint32_t>(h.version));
  std::memcpy(raw.data() + 10, h.description.data(), kFileHeaderDescriptionSize);
  Put32(raw.data() + 50, static_cast<std::uint32_t>(h.build));
  return raw;
}

std::size_t FileHeaderEnd(std::int16_t storedSize) {
  // 20 gives 20 and 62 gives 62; -1 or 100 also gives 62.
  if (storedSize >= 0 && std::size_t(storedSize) < kFileHeaderSize) return std::size_t(storedSize);
  return kFileHeaderSize;
}

}  // namespace fwformats
