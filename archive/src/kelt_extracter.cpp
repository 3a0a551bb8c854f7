#include "archive/kelt_extracter.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <thread>
#include <unordered_set>
#include <vector>

#include "archive/kelt_maker.h"
#include "archive_texts.h"
#include "delphi/format.h"
#include "file_io.h"
#include "framework6/rtl/exceptions.h"
#include "job_threads.h"
#include "platform/file.h"
#include "platform/handle.h"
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
// Folders already passed in this walk (`passed`) are not looked at again:
// the files of one folder share its check. Without `create` the target
// itself must not be a folder either.
void CheckFolders(const std::string& destination, const std::string& relative, const CRumboArchiveEntry& entry,
                  bool create, std::unordered_set<std::string>& passed) {
  std::string path = destination;
  for (std::size_t start = 0, slash; (slash = relative.find('/', start)) != std::string::npos; start = slash + 1) {
    path = Join(path, relative.substr(start, slash - start));
    if (passed.count(path)) continue;
    const win::DWORD attributes = win::GetFileAttributesA(path.c_str());
    if (attributes == win::INVALID_FILE_ATTRIBUTES) {
      if (create && !win::CreateDirectoryA(path.c_str(), nullptr)) throw CIOException(Format(texts::SCannotWrite, path));
      if (create) passed.insert(path);
      continue;
    }
    if (!(attributes & win::FILE_ATTRIBUTE_DIRECTORY) || (attributes & win::FILE_ATTRIBUTE_REPARSE_POINT))
      throw CIOException(Format(texts::SLinkInPath, entry.DisplayName(), path));
    passed.insert(path);
  }
  if (create) return;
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

// A file of the archive that is also a folder of another one could be
// written only in one order; such an archive is refused before anything is.
void CheckFileAndFolderClash(const std::string& destination, const std::vector<CRumboArchiveEntry>& entries) {
  std::set<std::string> files, folders;
  for (const auto& entry : entries) {
    const std::string relative = entry.SafeRelativePath();
    files.insert(relative);
    for (std::size_t slash = relative.find('/'); slash != std::string::npos; slash = relative.find('/', slash + 1))
      folders.insert(relative.substr(0, slash));
  }
  for (const auto& entry : entries) {
    const std::string relative = entry.SafeRelativePath();
    for (std::size_t slash = relative.find('/'); slash != std::string::npos; slash = relative.find('/', slash + 1))
      if (files.count(relative.substr(0, slash)))
        throw CIOException(Format(texts::SLinkInPath, entry.DisplayName(), Join(destination, relative.substr(0, slash))));
  }
}

// Files are inflated on a few threads while the next ones are read; at most
// this many bytes of streams wait in memory (always at least one stream).
constexpr unsigned kMostThreads = 4;
constexpr std::size_t kMostStreamBytes = 64 << 20;
constexpr std::uint32_t kInlineStreamBytes = 16 << 10;

// Room for one stream, left uninitialised: the stream is read over it.
struct StreamBuffer {
  std::unique_ptr<std::uint8_t[]> bytes;
  std::size_t capacity = 0;

  std::uint8_t* AtLeast(std::size_t size) {
    if (capacity < size) {
      bytes.reset();
      bytes.reset(new std::uint8_t[size]);
      capacity = size;
    }
    return bytes.get();
  }
};

}  // namespace

// One file on its way: its stream read and its folders made here, then
// inflated into its temporary file on a worker, then committed here.
struct CKeltExtracter::PendingFile {
  const CRumboArchiveEntry* entry = nullptr;
  std::string target;
  StreamBuffer stream;  // holds the entry's CompressedSize bytes
  std::optional<ReplacementFile> file;
  bool looksExecutable = false;
  std::future<void> written;
};

void CKeltExtracter::DoExecute() {
  Archive.FileName = ArchivePath(Archive.FileName, ToolFolder);
  delphi::TFileStream archive(Archive.FileName, delphi::fmOpenRead | delphi::fmShareDenyNone);
  Archive.ReadHeader(archive);
  ShowStatus(texts::SReadingEntries);
  Archive.ReadTable(archive);
  // Every entry is checked against what is on disk before the first is
  // written, and its folders again as they are made.
  std::unordered_set<std::string> checked, made;
  for (const auto& entry : Archive.Entries) CheckFolders(Archive.Folder, entry.SafeRelativePath(), entry, false, checked);
  CheckFileAndFolderClash(Archive.Folder, Archive.Entries);
  const int count = int(Archive.Entries.size());
  if (count == 0) return;
  ForceDestination(Archive.Folder);

  // Files are renamed into place in the archive's order, so a failure (the
  // first in that order wins) leaves the files before it unpacked and none
  // after it, as one file after the other would. The workers end before the
  // pending files go, and those remove their temporary files.
  std::deque<PendingFile> pending;
  std::size_t streamBytes = 0;
  // A committed file's stream buffer serves a later file, so its pages are
  // mapped once, not once per file.
  std::vector<StreamBuffer> spare;
  JobThreads workers(std::min({std::max(std::thread::hardware_concurrency(), 1u), kMostThreads, unsigned(count)}));
  auto commitFirst = [&] {
    PendingFile& first = pending.front();
    first.written.get();
    // The packer's record decides; for archives without one, programs are
    // recognised by their first bytes or by the file they replace.
    const bool executable = Archive.HasAttributes ? (first.entry->Attributes & kAttributeExecutable) != 0
                                                  : first.looksExecutable || win::IsFileExecutable(first.target.c_str());
    const win::HANDLE replaced = first.file->Commit(executable);
    // The replaced file's space is given back on a worker.
    if (replaced != win::INVALID_HANDLE_VALUE) {
      try {
        workers.Add([replaced] { win::CloseHandle(replaced); });
      } catch (...) {
        win::CloseHandle(replaced);
        throw;
      }
    }
    streamBytes -= first.entry->CompressedSize;
    spare.push_back(std::move(first.stream));
    pending.pop_front();
  };
  for (int i = 0; i < count; ++i) {
    const CRumboArchiveEntry& entry = Archive.Entries[std::size_t(i)];
    while (!pending.empty() && (pending.size() >= 2 * kMostThreads || streamBytes + entry.CompressedSize > kMostStreamBytes)) {
      if (IsAborted()) return;
      commitFirst();
    }
    if (IsAborted()) return;
    ShowStatus(Format(texts::SExtractingFile, entry.Name));
    ShowProgress(i + 1, count);
    try {
      PendingFile& file = pending.emplace_back();
      file.entry = &entry;
      if (!spare.empty()) {
        file.stream = std::move(spare.back());
        spare.pop_back();
      }
      archive.SetPosition(entry.Offset);
      archive.ReadBuffer(file.stream.AtLeast(entry.CompressedSize), entry.CompressedSize);
      const std::string relative = entry.SafeRelativePath();
      CheckFolders(Archive.Folder, relative, entry, true, made);
      file.target = Join(Archive.Folder, relative);
      if (entry.CompressedSize < kInlineStreamBytes) {
        // A small file costs less here than the hand-over to a worker.
        std::packaged_task<void()> unpack([&file] { Unpack(file); });
        file.written = unpack.get_future();
        unpack();
      } else {
        file.written = workers.Add([&file] { Unpack(file); });
      }
      streamBytes += entry.CompressedSize;
    } catch (...) {
      // This entry failed before its writing began: the ones before it still
      // come first (and may fail first).
      if (!pending.empty() && !pending.back().written.valid()) pending.pop_back();
      while (!pending.empty() && !IsAborted()) commitFirst();
      throw;
    }
  }
  while (!pending.empty()) {
    if (IsAborted()) return;
    commitFirst();
  }
}

void CKeltExtracter::Unpack(PendingFile& pending) {
  const CRumboArchiveEntry& entry = *pending.entry;
  ReplacementFile& file = pending.file.emplace(pending.target);
  std::string head;
  const bool whole = InflateStream(pending.stream.bytes.get(), entry.CompressedSize, [&](const char* bytes, std::size_t length) {
    if (head.size() < 4) head.append(bytes, std::min<std::size_t>(length, 4 - head.size()));
    file.Write(bytes, length);
  });
  if (!whole) throw CIOException(Format(texts::SDamagedStream, entry.DisplayName()));
  pending.looksExecutable = LooksExecutable(head);
  file.Finish(entry.LastAccessTime, entry.LastWriteTime);
}

}  // namespace rumbo
