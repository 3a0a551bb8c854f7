// The update archive (unit RumboArchive's data): the framework file header
// with signature "RUMB", the table offset T at 62, one zlib stream per file
// back to back from 66, then at T the entry count C and the C entries. All
// integers little-endian; offsets are 32-bit, so an archive ends below 4 GiB.
// After the entries this tool writes an attribute block ("RATR", the count
// C, one 32-bit attribute word per entry; bit 0: executable), which readers
// that stop after the C entries never see.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "delphi/streams.h"
#include "fwformats/file_header.h"

namespace rumbo {

inline constexpr const char* kArchiveSignature = "RUMB";
inline constexpr std::int64_t kTableOffsetPosition = 62;
inline constexpr std::int64_t kFirstStreamPosition = 66;
inline constexpr std::int64_t kMaxArchiveSize = 0xFFFFFFFFLL;
// Folder length, name length, size, three times, offset, compressed size.
inline constexpr std::int64_t kMinEntrySize = 4 + 4 + 4 + 3 * 8 + 4 + 4;
inline constexpr const char* kAttributeSignature = "RATR";
inline constexpr std::uint32_t kAttributeExecutable = 1;

struct CRumboArchiveEntry {
  std::string Folder;  // relative to the archived folder, "\"-separated, ending with "\"; empty at the top
  std::string Name;
  std::uint32_t Size = 0;  // uncompressed size hint; the tool writes 0
  std::uint64_t CreationTime = 0;  // Windows FILETIMEs
  std::uint64_t LastAccessTime = 0;
  std::uint64_t LastWriteTime = 0;
  std::uint32_t Offset = 0;  // of the file's zlib stream
  std::uint32_t CompressedSize = 0;
  // From the attribute block after the table, not from the entry itself.
  std::uint32_t Attributes = 0;

  void Write(delphi::TStream& stream) const;
  // Refuses a text length past the stream's end (CIOException), so a damaged
  // length never allocates more than the archive holds.
  void Read(delphi::TStream& stream);
  // "Folder\Name" as stored, for messages.
  std::string DisplayName() const { return Folder + Name; }
  // The entry's path below the destination with "/" separators; CIOException
  // naming the entry for a name that could leave the destination: an empty,
  // "." or ".." part, an absolute folder, a separator in Name, a NUL byte.
  // A colon is an ordinary character here ("Dpkg::Source.3perl.gz"): a
  // "C:" part is a folder of that name below the destination.
  std::string SafeRelativePath() const;
};

class CRumboArchive {
 public:
  CRumboArchive();

  fwformats::FileHeaderRecord Header;
  std::uint32_t TableOffset = 0;
  std::vector<CRumboArchiveEntry> Entries;
  // Whether the archive carries the attribute block (archives of older
  // tools do not: their entries' attributes are unknown).
  bool HasAttributes = false;
  std::string Folder;    // the archived folder
  std::string FileName;  // the archive file

  // The header at 0 and T = 0 at 62 (an archive without its table until
  // WriteTable ends it).
  void WriteHeader(delphi::TStream& stream);
  // T := the current position; C, the entries and the attribute block
  // there; T at 62.
  void WriteTable(delphi::TStream& stream);
  // Checks the header's signature and version (CIOException with the
  // framework's texts). A header shorter than 62 bytes counts the rest as zero.
  void ReadHeader(delphi::TStream& stream);
  // Reads T, C and the entries and checks every bound and entry name before
  // anything is unpacked: T inside the archive, C entries that fit, each
  // stream between 66 and T. CIOException naming the archive or entry. The
  // attribute block is taken when it follows whole, with C words.
  void ReadTable(delphi::TStream& stream);

 private:
  void ReadAttributes(delphi::TStream& stream);
};

}  // namespace rumbo
