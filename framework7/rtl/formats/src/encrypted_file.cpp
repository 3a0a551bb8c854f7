/*
 * Splits an enciphered file into its header record and the payload its length field announces, and
 * builds such a file. The one-argument parse takes the length offset from the stored header size
 * and hands over to the offset form, which checks every bound before it reads.
 */
#include "fwformats/encrypted_file.h"

#include "fwformats/format_error.h"

namespace fwformats {

EncryptedFileContents ParseEncryptedFile(std::string_view file) {
  if (file.size() > kMaxEncryptedFileSize) throw FormatError(FormatErrorKind::FileInvalidSize);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.data());
  return ParseEncryptedFile(file, FileHeaderEnd(DecodeFileHeader(bytes, file.size()).headerSize));
}

EncryptedFileContents ParseEncryptedFile(std::string_view file, std::size_t at) {
  if (file.size() > kMaxEncryptedFileSize) throw FormatError(FormatErrorKind::FileInvalidSize);
  EncryptedFileContents contents;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.data());
  contents.header = DecodeFileHeader(bytes, file.size());
  // The length field must lie wholly inside the file; with the offset at 62 a file needs at least
  // 66 bytes.
  if (file.size() < at + 4) throw FormatError(FormatErrorKind::FileInvalidSize);
  const std::uint32_t n = std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 |
                          std::uint32_t(bytes[at + 2]) << 16 | std::uint32_t(bytes[at + 3]) << 24;
  // Compared with the bytes that remain, so no sum of offset and length can overflow.
  if (n > file.size() - at - 4) throw FormatError(FormatErrorKind::FileInvalidSize);
  contents.payload.assign(file.substr(at + 4, n));
  return contents;
}

std::string BuildEncryptedFile(FileHeaderRecord header, std::string_view payload) {
  header.headerSize = static_cast<std::int16_t>(kFileHeaderSize);
  const auto raw = EncodeFileHeader(header);
  std::string file(raw.begin(), raw.end());
  const auto n = static_cast<std::uint32_t>(payload.size());
  // The payload length, least significant byte first.
  for (int i = 0; i < 4; ++i) file += char(std::uint8_t(n >> (8 * i)));
  file.append(payload);
  return file;
}

}  // namespace fwformats
