/*
 * Packs a folder tree into one archive file. DoExecute scans the folder recursively through the
 * owned CFileScanner, whose OnFileFound only collects paths into files_. It then drops the archive
 * file itself from the list and refuses names holding '\'. Next it writes the header, one
 * compressed stream per file through Pack, and last the entry table. All of this goes into a
 * ReplacementFile, which replaces the target only at Commit. Each entry that Pack returns records
 * where its stream sits, and the table written last holds those entries.
 */
#include "archive/kelt_maker.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "archive_texts.h"
#include "delphi/format.h"
#include "file_io.h"
#include "platform/file.h"
#include "platform/handle.h"
#include "framework6/rtl/exceptions.h"
#include "zlib_stream.h"

namespace rumbo {

namespace {

bool SameTextPath(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string FullPath(const std::string& path) {
  std::error_code error;
  // weakly_canonical resolves the part of the path that exists and normalises the rest. On any
  // error the path is used as given, so the comparison falls back to the raw text.
  const auto full = std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
  return error ? path : full.string();
}

// The file's folder relative to the archived folder, "\"-separated, with a
// trailing "\" when not empty.
std::string EntryFolder(const std::string& file, const std::string& archivedFolder) {
  // Example: "root/a/b/f.txt" with archivedFolder "root" gives "root/a/b", then "/a/b", then
  // "a/b", and finally "a\b\". A file directly in "root" gives "". The prefix is removed only when
  // it matches textually.
  std::string folder = file.substr(0, file.find_last_of('/') == std::string::npos ? 0 : file.find_last_of('/'));
  if (folder.compare(0, archivedFolder.size(), archivedFolder) == 0) folder.erase(0, archivedFolder.size());
  if (!folder.empty() && (folder[0] == '\\' || folder[0] == '/')) folder.erase(0, 1);
  std::replace(folder.begin(), folder.end(), '/', '\\');
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  return folder;
}

}  // namespace

std::string ArchivePath(const std::string& fileName, const std::string& toolFolder) {
  // A name holding '/' is taken as given; a bare name goes into toolFolder when one is set, so
  // "x.arc" with "tools" gives "tools/x.arc".
  if (fileName.find('/') != std::string::npos || toolFolder.empty()) return fileName;
  return toolFolder + (toolFolder.back() == '/' ? "" : "/") + fileName;
}

CKeltMaker::CKeltMaker(fw6::TComponent* owner) : CExecutableComponent(owner), Scanner(fw6::New<CFileScanner>(this)) {
  Scanner->OnFileFound = [this](CFileScanner&, const std::string& path, const win::WIN32_FIND_DATAA&, bool&) {
    files_.push_back(path);
  };
}

void CKeltMaker::DoExecute() {
  ShowStatus(texts::SScanningFiles);
  Archive.FileName = ArchivePath(Archive.FileName, ToolFolder);
  files_.clear();
  Scanner->Folder = Archive.Folder;
  Scanner->Mask = "*.*";
  Scanner->Recursive = true;
  Scanner->Execute();
  // The archive may lie inside the folder being packed. Full paths are compared case-insensitively
  // so that it is not packed into itself.
  const std::string self = FullPath(Archive.FileName);
  std::erase_if(files_, [&](const std::string& file) { return SameTextPath(FullPath(file), self); });
  if (IsAborted()) return;
  // Names the archive cannot hold are refused before the archive is made.
  for (const auto& file : files_) {
    // Entry folders are stored '\'-separated, and SafeRelativePath splits on both '\' and '/'. A
    // name holding '\' would therefore read back as extra folder levels.
    const std::string relative = file.substr(std::min(file.size(), Archive.Folder.size()));
    if (relative.find('\\') != std::string::npos) throw fw6::CIOException(delphi::Format(texts::SBackslashInName, file));
  }

  ShowStatus(texts::SGeneratingArchive);
  // Written under a temporary name and renamed when done: a failure leaves
  // the archive that stood there, and no half-written one. An archive packed
  // again keeps its permissions, and a link to it stays a link.
  ReplacementFile file(Archive.FileName, true);
  ReplacementStream archive(file);
  Archive.Entries.clear();
  // The header goes out with a table offset of 0; WriteTable seeks back and fills it in.
  Archive.WriteHeader(archive);
  const int count = int(files_.size());
  // An abort stops the loop before the next file; the files packed so far stay in the stream.
  for (int i = 0; i < count && !IsAborted(); ++i) {
    ShowStatus(delphi::Format(texts::SArchivingFile, files_[i]));
    ShowProgress(i + 1, count);
    Archive.Entries.push_back(Pack(archive, files_[i]));
  }
  // An aborted archive keeps T = 0: no reader takes it for a whole one.
  if (!IsAborted()) {
    ShowStatus(texts::SWritingEntries);
    Archive.WriteTable(archive);
  }
  // The archive never gets the executable bit. The replaced file is closed right here, on this
  // thread.
  if (const win::HANDLE replaced = file.Commit(false); replaced != win::INVALID_HANDLE_VALUE)
    win::CloseHandle(replaced);
}

CRumboArchiveEntry CKeltMaker::Pack(delphi::TStream& archive, const std::string& file) {
  CRumboArchiveEntry entry;
  entry.Folder = EntryFolder(file, Archive.Folder);
  entry.Name = file.substr(file.find_last_of('/') + 1);
  // ReadWholeFile throws for a file larger than kMaxArchiveSize, so one file cannot outgrow the
  // archive on its own.
  const FileContents contents = ReadWholeFile(file, kMaxArchiveSize);
  entry.CreationTime = contents.creationTime;
  entry.LastAccessTime = contents.lastAccessTime;
  entry.LastWriteTime = contents.lastWriteTime;
  if (win::IsFileExecutable(file.c_str())) entry.Attributes |= kAttributeExecutable;
  const std::string stream = CompressLevel9(contents.bytes);
  const std::int64_t offset = archive.Position();
  // The end of the stream is checked against kMaxArchiveSize before the offset and size are
  // narrowed to their 32-bit fields.
  if (offset + std::int64_t(stream.size()) > kMaxArchiveSize)
    throw fw6::CIOException(delphi::Format(texts::STooLarge, file));
  entry.Offset = std::uint32_t(offset);
  entry.CompressedSize = std::uint32_t(stream.size());
  archive.WriteBuffer(stream.data(), std::int64_t(stream.size()));
  return entry;
}

}  // namespace rumbo
