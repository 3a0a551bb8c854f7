/*
 * Provides whole-file reads together with their Windows file times, and a
 * write-to-temporary-then-rename replacement of a file, over the platform's Win32-style file
 * calls. ReplacementFile creates a uniquely named temporary file beside its target; it is written
 * through Write and Seek (or through ReplacementStream, which adapts it to a Delphi stream),
 * stamped by Finish, and moved over the target by Commit, in that order. A temporary that is never
 * committed is deleted by the destructor. Each failure is a CIOException carrying the archive
 * tool's text with the file's name.
 */
#include "file_io.h"

#include <atomic>
#include <filesystem>
#include <utility>

#include "archive_texts.h"
#include "delphi/format.h"
#include "framework6/rtl/exceptions.h"
#include "platform/errors.h"
#include "platform/file.h"
#include "platform/handle.h"
#include "platform/process.h"
#include "platform/system.h"

namespace rumbo {

namespace {

std::uint64_t FromFileTime(const win::FILETIME& time) {
  // The high 32 bits come from dwHighDateTime, the low 32 bits from dwLowDateTime.
  return std::uint64_t(time.dwHighDateTime) << 32 | time.dwLowDateTime;
}

win::FILETIME ToFileTime(std::uint64_t time) {
  return {static_cast<win::DWORD>(time), static_cast<win::DWORD>(time >> 32)};
}

[[noreturn]] void Fail(const char* text, const std::string& fileName) {
  throw fw6::CIOException(delphi::Format(text, fileName));
}

// The file a path leads to through its symbolic links, which may not exist
// yet (as opening it to write would create it).
std::string FollowLinks(std::string path) {
  std::error_code error;
  // Stops after 40 hops, so a loop of links ends; the last path reached is returned.
  for (int hops = 0; hops < 40 && std::filesystem::is_symlink(path, error); ++hops) {
    const std::filesystem::path link = std::filesystem::read_symlink(path, error);
    if (error) break;
    // A relative link is resolved against the link's own folder: "/d/a" pointing to "b" gives
    // "/d/b".
    path = link.is_absolute() ? link.string() : (std::filesystem::path(path).parent_path() / link).string();
  }
  return path;
}

}  // namespace

FileContents ReadWholeFile(const std::string& fileName, std::int64_t maxSize) {
  win::HANDLE file = win::CreateFileA(fileName.c_str(), win::GENERIC_READ, win::FILE_SHARE_READ | win::FILE_SHARE_WRITE,
                                      nullptr, win::OPEN_EXISTING, 0, nullptr);
  if (file == win::INVALID_HANDLE_VALUE) Fail(texts::SCannotRead, fileName);
  FileContents contents;
  win::FILETIME creation{}, access{}, write{};
  win::DWORD high = 0;
  const win::DWORD low = win::GetFileSize(file, &high);
  const std::int64_t size = std::int64_t(high) << 32 | low;
  // The size is checked before resizing, so an oversized file allocates nothing.
  bool ok = win::GetFileTime(file, &creation, &access, &write) && size <= maxSize;
  if (ok) {
    contents.bytes.resize(std::size_t(size));
    win::DWORD read = 0;
    ok = win::ReadFile(file, contents.bytes.data(), win::DWORD(size), &read, nullptr) && read == size;
  }
  win::CloseHandle(file);
  // Checked before the general failure, so an oversized file reports STooLarge and not
  // SCannotRead.
  if (size > maxSize) Fail(texts::STooLarge, fileName);
  if (!ok) Fail(texts::SCannotRead, fileName);
  contents.creationTime = FromFileTime(creation);
  contents.lastAccessTime = FromFileTime(access);
  contents.lastWriteTime = FromFileTime(write);
  return contents;
}

// With keepTarget the links are followed, so the rename replaces the file a link points to and
// leaves the link itself in place.
ReplacementFile::ReplacementFile(const std::string& target, bool keepTarget)
    : target_(keepTarget ? FollowLinks(target) : target),
      handle_(win::INVALID_HANDLE_VALUE),
      replaced_(win::HoldFile(target_.c_str())) {
  // A name of this process's own beside the target, made new: one open
  // instead of naming a file and opening it again.
  static std::atomic<unsigned> counter{0};
  static const std::string process = std::to_string(win::GetCurrentProcessId());
  // The folder keeps its trailing "/"; a target without a folder gives an empty prefix, meaning
  // the current folder.
  const std::string folder = target_.substr(0, target_.find_last_of('/') + 1);
  const std::string prefix = folder + ".kel" + process + "-";
  // For process 4242 the first name tried is ".kel4242-0.tmp"; an existing name moves on to the
  // next counter value, any other error stops at once, and at most 100 names are tried.
  for (int attempt = 0; attempt < 100 && handle_ == win::INVALID_HANDLE_VALUE; ++attempt) {
    const std::string name = prefix + std::to_string(counter++) + ".tmp";
    handle_ = win::CreateFileA(name.c_str(), win::GENERIC_WRITE, 0, nullptr, win::CREATE_NEW, 0, nullptr);
    if (handle_ != win::INVALID_HANDLE_VALUE) temporary_ = name;
    else if (win::GetLastError() != win::ERROR_FILE_EXISTS) break;
  }
  if (handle_ == win::INVALID_HANDLE_VALUE) {
    // A constructor that throws runs no destructor, so the held handle is closed here.
    if (replaced_ != win::INVALID_HANDLE_VALUE) win::CloseHandle(replaced_);
    Fail(texts::SCannotWrite, target);
  }
  // Taken before anything is written, so that what a private file held is
  // never readable by more people than before.
  std::error_code error;
  // The status of the target after its links are followed; without keepTarget the temporary keeps
  // the permissions it was created with.
  const std::filesystem::file_status old = std::filesystem::status(target_, error);
  if (keepTarget && std::filesystem::is_regular_file(old))
    std::filesystem::permissions(temporary_, old.permissions(), error);
}

ReplacementFile::~ReplacementFile() {
  if (handle_ != win::INVALID_HANDLE_VALUE) win::CloseHandle(handle_);
  if (replaced_ != win::INVALID_HANDLE_VALUE) win::CloseHandle(replaced_);
  // Only a temporary that was never committed is still named here.
  if (!temporary_.empty()) win::DeleteFileA(temporary_.c_str());
}

void ReplacementFile::Write(const char* bytes, std::size_t length) {
  while (length > 0) {
    // DWORD counts limit each call, so pieces are at most 1 GiB: a 3 GiB write takes three calls.
    const win::DWORD piece = length > (1u << 30) ? (1u << 30) : win::DWORD(length);
    win::DWORD written = 0;
    if (!win::WriteFile(handle_, bytes, piece, &written, nullptr) || written != piece) Fail(texts::SCannotWrite, target_);
    bytes += piece;
    length -= piece;
  }
}

std::int64_t ReplacementFile::Seek(std::int64_t offset, win::DWORD method) {
  win::LONG high = win::LONG(offset >> 32);
  const win::DWORD low = win::SetFilePointer(handle_, win::LONG(offset), &high, method);
  // INVALID_SET_FILE_POINTER can also be a valid low half, so only a set error counts as a
  // failure.
  if (low == win::INVALID_SET_FILE_POINTER && win::GetLastError() != win::ERROR_SUCCESS)
    Fail(texts::SCannotWrite, target_);
  return std::int64_t(high) << 32 | low;
}

void ReplacementFile::Finish(std::uint64_t lastAccessTime, std::uint64_t lastWriteTime) {
  const win::FILETIME access = ToFileTime(lastAccessTime), write = ToFileTime(lastWriteTime);
  // A time of zero is "not recorded": the file keeps the time of its writing.
  if (!win::SetFileTime(handle_, nullptr, lastAccessTime ? &access : nullptr, lastWriteTime ? &write : nullptr))
    Fail(texts::SCannotWrite, target_);
  // Only a hint: the rename would start the same writing anyway.
  if (replaced_ != win::INVALID_HANDLE_VALUE) win::StartFileWriteBack(handle_);
}

win::HANDLE ReplacementFile::Commit(bool executable) {
  // The executable bit is set through the handle, before it is closed.
  if (executable && !win::SetFileExecutable(handle_)) Fail(texts::SCannotWrite, target_);
  // Closed before the move, so everything written reaches the file that is renamed.
  const bool closed = win::CloseHandle(handle_);
  handle_ = win::INVALID_HANDLE_VALUE;
  if (!closed || !win::MoveFileExA(temporary_.c_str(), target_.c_str(), win::MOVEFILE_REPLACE_EXISTING))
    Fail(texts::SCannotWrite, target_);
  // Cleared so the destructor does not delete the file that now bears the target's name.
  temporary_.clear();
  // The handle held on the replaced file passes to the caller, and the destructor no longer closes
  // it.
  return std::exchange(replaced_, win::INVALID_HANDLE_VALUE);
}

std::int64_t ReplacementStream::Write(const void* buffer, std::int64_t count) {
  // A count of zero or less writes nothing and reports 0.
  if (count <= 0) return 0;
  file_.Write(static_cast<const char*>(buffer), std::size_t(count));
  return count;
}

std::int64_t ReplacementStream::Seek(std::int64_t offset, delphi::TSeekOrigin origin) {
  // Maps the stream's seek origins onto the Win32 move methods; soEnd is FILE_END.
  const win::DWORD method = origin == delphi::TSeekOrigin::soBeginning ? win::FILE_BEGIN
                            : origin == delphi::TSeekOrigin::soCurrent ? win::FILE_CURRENT
                                                                        : win::FILE_END;
  return file_.Seek(offset, method);
}

}  // namespace rumbo
