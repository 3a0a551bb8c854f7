// Whole files in and out through the platform's file calls.
#pragma once
#include <cstdint>
#include <string>

#include "delphi/streams.h"
#include "platform/types.h"

namespace rumbo {

struct FileContents {
  std::string bytes;
  std::uint64_t creationTime = 0;  // Windows FILETIMEs
  std::uint64_t lastAccessTime = 0;
  std::uint64_t lastWriteTime = 0;
};

// The file opened for reading (others may read and write); CIOException when
// it cannot be read or is larger than `maxSize`.
FileContents ReadWholeFile(const std::string& fileName, std::int64_t maxSize);

// A new file beside `target` that becomes `target` by Commit (one rename);
// removed when not committed. Write and Finish may run on another thread
// than the one that made it and commits it, one thread at a time.
class ReplacementFile {
 public:
  // `keepTarget`: a symbolic link at the target is followed, and the new file
  // takes the permissions of the file it replaces (a file written again in
  // its place); otherwise a link is replaced and the file gets the defaults.
  explicit ReplacementFile(const std::string& target, bool keepTarget = false);
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  void Write(const char* bytes, std::size_t length);
  // Moves the place of the next write (FILE_BEGIN, FILE_CURRENT or
  // FILE_END) and answers it.
  std::int64_t Seek(std::int64_t offset, win::DWORD method);
  // The contents are whole: the times (the creation time cannot be set), and
  // a file that replaces another starts its write-back here, so that the
  // rename does not do it on the committing thread's time.
  void Finish(std::uint64_t lastAccessTime, std::uint64_t lastWriteTime);
  // The executable bit when asked for, then the rename over the target.
  // Returns the replaced file, still held (see win::HoldFile), or
  // INVALID_HANDLE_VALUE: closing it gives its space back, which may take a
  // while when it was written only just now, so the caller chooses where.
  [[nodiscard]] win::HANDLE Commit(bool executable);

 private:
  std::string target_;
  std::string temporary_;
  win::HANDLE handle_;
  win::HANDLE replaced_;
};

// A ReplacementFile written as a stream: what is written through it
// replaces the target only when committed.
class ReplacementStream : public delphi::TStream {
 public:
  explicit ReplacementStream(ReplacementFile& file) : file_(file) {}
  // Nothing is read back.
  std::int64_t Read(void*, std::int64_t) override { return 0; }
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, delphi::TSeekOrigin origin) override;

 private:
  ReplacementFile& file_;
};

}  // namespace rumbo
