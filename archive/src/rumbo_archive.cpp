/*
 * Reads and writes the archive layout. It holds a framework file header, a 32-bit table offset at
 * kTableOffsetPosition, and the compressed streams. After them comes the entry table, followed by
 * an attribute block tagged with kAttributeSignature. To write one, call WriteHeader (offset 0),
 * let the caller write the streams, then call WriteTable, which writes the table and the
 * attributes and patches the offset. To read one, call ReadHeader, then ReadTable; it checks the
 * offset, the entry count, and each entry's path and stream bounds before ReadAttributes. Each
 * 64-bit value is stored as its low 32 bits, then its high 32 bits.
 */
#include "archive/rumbo_archive.h"

#include <algorithm>

#include "archive_texts.h"
#include "buffered_reader.h"
#include "delphi/format.h"
#include "framework6/rtl/exceptions.h"
#include "framework6/rtl/file_utils.h"

namespace rumbo {

namespace {

using delphi::Format;
using fw6::CIOException;

// The cast only reinterprets the value, so every bit reaches the signed writer unchanged.
void WriteUInt32(delphi::TStream& stream, std::uint32_t value) { stream.WriteInt32(static_cast<std::int32_t>(value)); }

void WriteUInt64(delphi::TStream& stream, std::uint64_t value) {
  WriteUInt32(stream, static_cast<std::uint32_t>(value));
  WriteUInt32(stream, static_cast<std::uint32_t>(value >> 32));
}

std::uint64_t ReadUInt64(delphi::TStream& stream) {
  const std::uint64_t low = stream.ReadUInt32();
  return low | std::uint64_t(stream.ReadUInt32()) << 32;
}

// Text is stored as a 32-bit length followed by the raw bytes, with no terminator.
void WriteText(delphi::TStream& stream, const std::string& text) {
  WriteUInt32(stream, static_cast<std::uint32_t>(text.size()));
  stream.WriteBuffer(text.data(), std::int64_t(text.size()));
}

std::string ReadText(delphi::TStream& stream) {
  const std::uint32_t length = stream.ReadUInt32();
  // The length is checked against the bytes left before allocating, so a damaged length cannot ask
  // for gigabytes. The EReadError becomes SEntryDamaged in ReadTable.
  if (std::int64_t(length) > stream.Size() - stream.Position()) throw delphi::EReadError("text past the end");
  std::string text(length, '\0');
  stream.ReadBuffer(text.data(), length);
  return text;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// A part of a path that stays where it is put.
bool IsPlainPart(const std::string& part) {
  // Rejects "", ".", ".." and any part holding a NUL, which the platform calls would cut short.
  return !part.empty() && part != "." && part != ".." && part.find('\0') == std::string::npos;
}

}  // namespace

// The field order must match Read exactly. Attributes are not part of the entry record; WriteTable
// stores them in a separate block.
void CRumboArchiveEntry::Write(delphi::TStream& stream) const {
  WriteText(stream, Folder);
  WriteText(stream, Name);
  WriteUInt32(stream, Size);
  WriteUInt64(stream, CreationTime);
  WriteUInt64(stream, LastAccessTime);
  WriteUInt64(stream, LastWriteTime);
  WriteUInt32(stream, Offset);
  WriteUInt32(stream, CompressedSize);
}

void CRumboArchiveEntry::Read(delphi::TStream& stream) {
  Folder = ReadText(stream);
  Name = ReadText(stream);
  Size = stream.ReadUInt32();
  CreationTime = ReadUInt64(stream);
  LastAccessTime = ReadUInt64(stream);
  LastWriteTime = ReadUInt64(stream);
  Offset = stream.ReadUInt32();
  CompressedSize = stream.ReadUInt32();
}

std::string CRumboArchiveEntry::SafeRelativePath() const {
  // A Name holding a separator, or a Folder that starts with one, could reach outside the
  // destination.
  if (!IsPlainPart(Name) || Name.find_first_of("\\/") != std::string::npos || (!Folder.empty() && IsSeparator(Folder[0])))
    throw CIOException(Format(texts::SUnsafeName, DisplayName()));
  std::string path;
  std::string part;
  // Examples: Folder "a\b\" with Name "f" gives "a/b/f". "a\\b" throws on its empty middle part,
  // and "..\x" throws on "..".
  for (std::size_t i = 0; i <= Folder.size(); ++i) {
    if (i < Folder.size() && !IsSeparator(Folder[i])) {
      part += Folder[i];
      continue;
    }
    // Only the separator that ends the folder may leave an empty part.
    if (part.empty() && i == Folder.size()) break;
    if (!IsPlainPart(part)) throw CIOException(Format(texts::SUnsafeName, DisplayName()));
    path += part + "/";
    part.clear();
  }
  return path + Name;
}

CRumboArchive::CRumboArchive() {
  Header.SetSignature(kArchiveSignature);
  // Version 1 goes in the high 16 bits and 0 in the low 16.
  Header.version = 1 * 65536 + 0;
  Header.build = 0;
  Header.SetDescription(fw6::CFileHeader::DefaultDescription);
}

void CRumboArchive::WriteHeader(delphi::TStream& stream) {
  const auto bytes = fwformats::EncodeFileHeader(Header);
  stream.SetPosition(0);
  stream.WriteBuffer(bytes.data(), std::int64_t(bytes.size()));
  // A table offset of 0 marks the archive as unfinished until WriteTable patches it, and ReadTable
  // refuses it with SNoTable.
  TableOffset = 0;
  WriteUInt32(stream, TableOffset);
}

void CRumboArchive::WriteTable(delphi::TStream& stream) {
  const std::int64_t position = stream.Position();
  // The table at its smallest: a 4-byte count, plus, for each entry, kMinEntrySize and a 4-byte
  // attribute, plus 8 bytes of signature and second count. It is checked before anything is
  // written.
  const std::int64_t tableEnd = position + 4 + std::int64_t(Entries.size()) * (kMinEntrySize + 4) + 8;
  if (tableEnd > kMaxArchiveSize) throw CIOException(Format(texts::STooLarge, FileName));
  TableOffset = static_cast<std::uint32_t>(position);
  WriteUInt32(stream, static_cast<std::uint32_t>(Entries.size()));
  for (const auto& entry : Entries) entry.Write(stream);
  // The attribute block is the signature, the entry count again, then one 32-bit value per entry
  // in table order.
  stream.WriteBuffer(kAttributeSignature, 4);
  WriteUInt32(stream, static_cast<std::uint32_t>(Entries.size()));
  for (const auto& entry : Entries) WriteUInt32(stream, entry.Attributes);
  HasAttributes = true;
  // After the offset is patched, the stream goes back to its end, so the file is left positioned
  // after the table.
  stream.SetPosition(kTableOffsetPosition);
  WriteUInt32(stream, TableOffset);
  stream.Seek(0, delphi::TSeekOrigin::soEnd);
}

void CRumboArchive::ReadHeader(delphi::TStream& stream) {
  std::uint8_t raw[fwformats::kFileHeaderSize] = {};
  stream.SetPosition(0);
  const std::int64_t read = stream.Read(raw, sizeof raw);
  std::size_t length = std::size_t(read < 0 ? 0 : read);
  // A shorter stored header counts the bytes after it as zero.
  length = std::min(length, fwformats::FileHeaderEnd(fwformats::DecodeFileHeader(raw, length).headerSize));
  Header = fwformats::DecodeFileHeader(raw, length);
  delphi::TMemoryStream stored(std::vector<std::uint8_t>(raw, raw + length));
  auto header = fw6::MakeOwned<fw6::CFileHeader>();
  header->Read(stored);
  header->Check(FileName, kArchiveSignature, 1, 0, 0, 0, true);
}

void CRumboArchive::ReadTable(delphi::TStream& file) {
  TBufferedReader stream(file);
  const std::int64_t size = stream.Size();
  Entries.clear();
  // A file shorter than the first stream position cannot even hold the header and the table
  // offset.
  if (size < kFirstStreamPosition) throw CIOException(Format(texts::STableOutside, FileName, 0u));
  stream.SetPosition(kTableOffsetPosition);
  TableOffset = stream.ReadUInt32();
  if (TableOffset == 0) throw CIOException(Format(texts::SNoTable, FileName));
  // The table must start after the header area and leave room for its own 4-byte count.
  if (TableOffset < kFirstStreamPosition || std::int64_t(TableOffset) + 4 > size)
    throw CIOException(Format(texts::STableOutside, FileName, TableOffset));
  stream.SetPosition(TableOffset);
  const std::uint32_t count = stream.ReadUInt32();
  // Each entry takes at least kMinEntrySize bytes, so a count beyond what remains is refused
  // before resize would allocate for it.
  if (std::int64_t(count) > (size - TableOffset - 4) / kMinEntrySize)
    throw CIOException(Format(texts::SCountTooLarge, FileName, count));
  Entries.resize(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    CRumboArchiveEntry& entry = Entries[i];
    try {
      entry.Read(stream);
    } catch (const delphi::EReadError&) {
      throw CIOException(Format(texts::SEntryDamaged, FileName, i + 1));
    }
    // The call is made only for its throw: a single unsafe path refuses the whole archive at read
    // time.
    entry.SafeRelativePath();
    // A stream must lie between the first stream position and the table. The 64-bit sum keeps
    // Offset + CompressedSize from wrapping.
    if (entry.Offset < kFirstStreamPosition || std::uint64_t(entry.Offset) + entry.CompressedSize > TableOffset)
      throw CIOException(Format(texts::SStreamOutside, entry.DisplayName(), FileName));
  }
  ReadAttributes(stream);
}

void CRumboArchive::ReadAttributes(delphi::TStream& stream) {
  // A missing or mismatched block leaves HasAttributes false instead of failing the read.
  HasAttributes = false;
  const std::int64_t available = stream.Size() - stream.Position();
  if (available < 8 + 4 * std::int64_t(Entries.size())) return;
  char signature[4] = {};
  stream.ReadBuffer(signature, 4);
  if (std::string_view(signature, 4) != kAttributeSignature || stream.ReadUInt32() != Entries.size()) return;
  for (auto& entry : Entries) entry.Attributes = stream.ReadUInt32();
  HasAttributes = true;
}

}  // namespace rumbo
