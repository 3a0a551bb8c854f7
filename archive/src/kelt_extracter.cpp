#include "archive/kelt_extracter.h"

#include <cstring>
#include <vector>

#include "archive/kelt_maker.h"
#include "archive_texts.h"
#include "delphi/format.h"
#include "file_io.h"
#include "framework6/rtl/exceptions.h"
#include "platform/file.h"
#include "zlib_stream.h"

namespace rumbo {

namespace {

using delphi::Format;
using fw6::CIOException;

std::string Join(const std::string& folder, const std::string& relative) {
  return folder.empty() ? relative : folder + (folder.back() == '/' ? "" : "/") + relative;
}

// Walks the folders of `relative` below `destination`: each that exists must
// be a real folder, not a link; with `create` the missing ones are made.
void CheckFolders(const std::string& destination, const std::string& relative, const CRumboArchiveEntry& entry,
                  bool create) {
  std::string path = destination;
  for (std::size_t start = 0, slash; (slash = relative.find('/', start)) != std::string::npos; start = slash + 1) {
    path = Join(path, relative.substr(start, slash - start));
    const win::DWORD attributes = win::GetFileAttributesA(path.c_str());
    if (attributes == win::INVALID_FILE_ATTRIBUTES) {
      if (create && !win::CreateDirectoryA(path.c_str(), nullptr)) throw CIOException(Format(texts::SCannotWrite, path));
      continue;
    }
    if (!(attributes & win::FILE_ATTRIBUTE_DIRECTORY) || (attributes & win::FILE_ATTRIBUTE_REPARSE_POINT))
      throw CIOException(Format(texts::SLinkInPath, entry.DisplayName(), path));
  }
  const std::string target = Join(destination, relative);
  const win::DWORD attributes = win::GetFileAttributesA(target.c_str());
  if (attributes != win::INVALID_FILE_ATTRIBUTES && (attributes & win::FILE_ATTRIBUTE_DIRECTORY) &&
      !(attributes & win::FILE_ATTRIBUTE_REPARSE_POINT))
    throw CIOException(Format(texts::SLinkInPath, entry.DisplayName(), target));
}

// The destination itself and any folder above it that is missing.
void ForceDestination(const std::string& destination) {
  for (std::size_t slash = destination.find('/', 1);; slash = destination.find('/', slash + 1)) {
    const std::string path = destination.substr(0, slash);
    if (!path.empty() && win::GetFileAttributesA(path.c_str()) == win::INVALID_FILE_ATTRIBUTES &&
        !win::CreateDirectoryA(path.c_str(), nullptr))
      throw CIOException(Format(texts::SCannotWrite, path));
    if (slash == std::string::npos) return;
  }
}

// Programs are recognised by their first bytes: an ELF image or a script.
bool LooksExecutable(const std::string& head) {
  return head.compare(0, 4, "\x7f" "ELF") == 0 || head.compare(0, 2, "#!") == 0;
}

}  // namespace

void CKeltExtracter::DoExecute() {
  Archive.FileName = ArchivePath(Archive.FileName, ToolFolder);
  delphi::TFileStream archive(Archive.FileName, delphi::fmOpenRead | delphi::fmShareDenyNone);
  Archive.ReadHeader(archive);
  ShowStatus(texts::SReadingEntries);
  Archive.ReadTable(archive);
  // Every entry is checked against what is on disk before the first is written.
  for (const auto& entry : Archive.Entries) CheckFolders(Archive.Folder, entry.SafeRelativePath(), entry, false);
  const int count = int(Archive.Entries.size());
  if (count > 0) ForceDestination(Archive.Folder);
  for (int i = 0; i < count && !IsAborted(); ++i) {
    const CRumboArchiveEntry& entry = Archive.Entries[std::size_t(i)];
    ShowStatus(Format(texts::SExtractingFile, entry.Name));
    ShowProgress(i + 1, count);
    Unpack(archive, entry);
  }
}

void CKeltExtracter::Unpack(delphi::TStream& archive, const CRumboArchiveEntry& entry) {
  std::vector<std::uint8_t> stream(entry.CompressedSize);
  archive.SetPosition(entry.Offset);
  archive.ReadBuffer(stream.data(), std::int64_t(stream.size()));
  const std::string relative = entry.SafeRelativePath();
  CheckFolders(Archive.Folder, relative, entry, true);
  const std::string target = Join(Archive.Folder, relative);
  const bool replacesProgram = win::IsFileExecutable(target.c_str());
  ReplacementFile file(target);
  std::string head;
  const bool whole = InflateStream(stream.data(), stream.size(), [&](const char* bytes, std::size_t length) {
    if (head.size() < 4) head.append(bytes, std::min<std::size_t>(length, 4 - head.size()));
    file.Write(bytes, length);
  });
  if (!whole) throw CIOException(Format(texts::SDamagedStream, entry.DisplayName()));
  file.Commit(entry.LastAccessTime, entry.LastWriteTime, replacesProgram || LooksExecutable(head));
}

}  // namespace rumbo
