// The framework's enciphered text file (little-endian):
//   0        framework file header (signature "WOQR")
//   h        N, unsigned 32-bit: bytes of enciphered text that follow
//   h + 4    N bytes: the Base64 text of the enciphered block
// where h is where the header ends (FileHeaderEnd of the stored size).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fwformats/file_header.h"

namespace fwformats {

inline constexpr std::string_view kEncryptedFileSignature = "WOQR";
// Far above any settings file; a larger file is refused before it is read.
inline constexpr std::size_t kMaxEncryptedFileSize = 16u << 20;

struct EncryptedFileContents {
  FileHeaderRecord header;
  std::string payload;  // the N bytes after the length field
};

// Splits a whole file. A file too short for the length field, or whose
// length field reaches past the file's end, raises FileInvalidSize. The
// signature is left for the caller to check.
EncryptedFileContents ParseEncryptedFile(std::string_view file);
// The same with the length field at a fixed offset (framework-6 reads it at
// 62, after the 62 header bytes it always reads).
EncryptedFileContents ParseEncryptedFile(std::string_view file, std::size_t lengthOffset);

// The file for a header and payload; the header's stored size is written as 62.
std::string BuildEncryptedFile(FileHeaderRecord header, std::string_view payload);

}  // namespace fwformats
