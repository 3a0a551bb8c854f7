/*
 * Provides byte streams over a file descriptor and over an in-memory buffer. Subclasses supply
 * Read, Write and Seek. The base builds Size, the all-or-nothing ReadBuffer and WriteBuffer, and
 * little-endian 32-bit integers on top of those three. TFileStream opens regular files only and
 * throws with the file name and the reason when it cannot; its destructor closes the descriptor.
 */
#include "delphi/streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "delphi/format.h"
#include "delphi/platform_exceptions.h"
#include "delphi/resources.h"
#include "platform/regular_file.h"

namespace delphi {

std::int64_t TStream::Size() {
  const std::int64_t position = Position();
  // Size is measured by seeking to the end and then returning to the saved position.
  const std::int64_t size = Seek(0, TSeekOrigin::soEnd);
  Seek(position, TSeekOrigin::soBeginning);
  return size;
}

void TStream::ReadBuffer(void* buffer, std::int64_t count) {
  // A short transfer becomes an exception, and a count of zero never calls Read or Write.
  if (count != 0 && Read(buffer, count) != count) throw EReadError(res::SReadError);
}

void TStream::WriteBuffer(const void* buffer, std::int64_t count) {
  if (count != 0 && Write(buffer, count) != count) throw EWriteError(res::SWriteError);
}

std::uint32_t TStream::ReadUInt32() {
  std::uint8_t b[4];
  ReadBuffer(b, 4);
  // The least significant byte comes first: the bytes 01 02 03 04 read as 0x04030201.
  return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
}

// The bits are reinterpreted as signed, so FF FF FF FF reads as -1.
std::int32_t TStream::ReadInt32() { return static_cast<std::int32_t>(ReadUInt32()); }

void TStream::WriteInt32(std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  const std::uint8_t b[4] = {std::uint8_t(u), std::uint8_t(u >> 8), std::uint8_t(u >> 16), std::uint8_t(u >> 24)};
  WriteBuffer(b, 4);
}

// TFileStream

TFileStream::TFileStream(const std::string& fileName, std::uint32_t mode) : fileName_(fileName) {
  // A high byte equal to fmCreate means create or truncate, opened read-write; otherwise the low
  // two bits choose read-only, write-only or read-write.
  const bool create = (mode & 0xFF00) == fmCreate;
  const int access = create ? O_RDWR : (mode & 3) == fmOpenRead ? O_RDONLY : (mode & 3) == fmOpenWrite ? O_WRONLY : O_RDWR;
  // Never a FIFO, device or folder: opening one could wait for ever.
  fd_ = platform::OpenRegularFile(fileName.c_str(), access | (create ? O_CREAT | O_TRUNC : 0), 0666);
  if (fd_ < 0) {
    const std::string reason = errno == platform::kNotRegularFile ? "Not a regular file" : std::strerror(errno);
    if (create) throw EFCreateError(Format(res::SFCreateError, fileName, reason));
    throw EFOpenError(Format(res::SFOpenError, fileName, reason));
  }
}

TFileStream::~TFileStream() { ::close(fd_); }

std::int64_t TFileStream::Read(void* buffer, std::int64_t count) {
  std::int64_t total = 0;
  while (total < count) {
    const ssize_t n = ::read(fd_, static_cast<char*>(buffer) + total, std::size_t(count - total));
    // An interrupted call is retried; end of file or an error stops the loop, and the short total
    // goes back to the caller.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    total += n;
  }
  return total;
}

std::int64_t TFileStream::Write(const void* buffer, std::int64_t count) {
  std::int64_t total = 0;
  while (total < count) {
    const ssize_t n = ::write(fd_, static_cast<const char*>(buffer) + total, std::size_t(count - total));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    total += n;
  }
  return total;
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  const int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET : origin == TSeekOrigin::soCurrent ? SEEK_CUR : SEEK_END;
  return ::lseek(fd_, off_t(offset), whence);
}

// TMemoryStream

std::int64_t TMemoryStream::Read(void* buffer, std::int64_t count) {
  const std::int64_t available = std::int64_t(data_.size()) - position_;
  // Reads are clamped to the bytes left, so at or past the end nothing is copied and 0 comes back.
  const std::int64_t n = count < available ? count : available;
  if (n <= 0) return 0;
  std::memcpy(buffer, data_.data() + position_, std::size_t(n));
  position_ += n;
  return n;
}

std::int64_t TMemoryStream::Write(const void* buffer, std::int64_t count) {
  if (count <= 0) return 0;
  // The buffer grows to cover position plus count, so a write after seeking past the end lengthens
  // it across the gap.
  if (std::size_t(position_ + count) > data_.size()) data_.resize(std::size_t(position_ + count));
  std::memcpy(data_.data() + position_, buffer, std::size_t(count));
  position_ += count;
  return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  const std::int64_t base = origin == TSeekOrigin::soBeginning ? 0
                            : origin == TSeekOrigin::soCurrent ? position_
                                                               : std::int64_t(data_.size());
  // Seeking before the start clamps to 0; seeking past the end is allowed, and only a later read
  // or write notices it.
  position_ = base + offset < 0 ? 0 : base + offset;
  return position_;
}

}  // namespace delphi
