#include "delphi/streams.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "delphi/format.h"
#include "delphi/platform_exceptions.h"
#include "delphi/resources.h"

namespace delphi {

std::int64_t TStream::Size() {
  const std::int64_t position = Position();
  const std::int64_t size = Seek(0, TSeekOrigin::soEnd);
  Seek(position, TSeekOrigin::soBeginning);
  return size;
}

void TStream::ReadBuffer(void* buffer, std::int64_t count) {
  if (count != 0 && Read(buffer, count) != count) throw EReadError(res::SReadError);
}

void TStream::WriteBuffer(const void* buffer, std::int64_t count) {
  if (count != 0 && Write(buffer, count) != count) throw EWriteError(res::SWriteError);
}

std::uint32_t TStream::ReadUInt32() {
  std::uint8_t b[4];
  ReadBuffer(b, 4);
  return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
}

std::int32_t TStream::ReadInt32() { return static_cast<std::int32_t>(ReadUInt32()); }

void TStream::WriteInt32(std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  const std::uint8_t b[4] = {std::uint8_t(u), std::uint8_t(u >> 8), std::uint8_t(u >> 16), std::uint8_t(u >> 24)};
  WriteBuffer(b, 4);
}

namespace {

// 0 for a regular file, else the reason it is none (an errno value, or -1
// for another kind of file).
int RegularFileError(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return errno;
  return S_ISREG(info.st_mode) ? 0 : -1;
}

}  // namespace

bool IsRegularFile(const std::string& path) { return RegularFileError(path) == 0; }

void CheckRegularFile(const std::string& fileName) {
  const int error = RegularFileError(fileName);
  if (error != 0)
    throw EFOpenError(Format(res::SFOpenError, fileName, error > 0 ? std::strerror(error) : "Not a regular file"));
}

// TFileStream

TFileStream::TFileStream(const std::string& fileName, std::uint32_t mode) : fileName_(fileName) {
  const bool create = (mode & 0xFF00) == fmCreate;
  std::ios::openmode open = std::ios::binary;
  if (create)
    open |= std::ios::in | std::ios::out | std::ios::trunc;
  else if ((mode & 3) == fmOpenRead)
    open |= std::ios::in;
  else
    open |= std::ios::in | std::ios::out;
  file_.open(fileName, open);
  if (!file_.is_open()) {
    const std::string reason = std::strerror(errno);
    if (create) throw EFCreateError(Format(res::SFCreateError, fileName, reason));
    throw EFOpenError(Format(res::SFOpenError, fileName, reason));
  }
}

std::int64_t TFileStream::Read(void* buffer, std::int64_t count) {
  if (count <= 0) return 0;
  file_.clear();
  file_.read(static_cast<char*>(buffer), count);
  const std::int64_t n = file_.gcount();
  file_.clear();
  return n;
}

std::int64_t TFileStream::Write(const void* buffer, std::int64_t count) {
  if (count <= 0) return 0;
  file_.clear();
  const auto before = file_.tellp();
  file_.write(static_cast<const char*>(buffer), count);
  if (!file_) {
    file_.clear();
    const auto after = file_.tellp();
    return (before >= 0 && after >= before) ? std::int64_t(after - before) : 0;
  }
  return count;
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  file_.clear();
  const auto dir = origin == TSeekOrigin::soBeginning ? std::ios::beg
                   : origin == TSeekOrigin::soCurrent ? std::ios::cur
                                                      : std::ios::end;
  file_.seekg(offset, dir);
  const auto position = file_.tellg();
  file_.seekp(position);
  return std::int64_t(position);
}

// TMemoryStream

std::int64_t TMemoryStream::Read(void* buffer, std::int64_t count) {
  const std::int64_t available = std::int64_t(data_.size()) - position_;
  const std::int64_t n = count < available ? count : available;
  if (n <= 0) return 0;
  std::memcpy(buffer, data_.data() + position_, std::size_t(n));
  position_ += n;
  return n;
}

std::int64_t TMemoryStream::Write(const void* buffer, std::int64_t count) {
  if (count <= 0) return 0;
  if (std::size_t(position_ + count) > data_.size()) data_.resize(std::size_t(position_ + count));
  std::memcpy(data_.data() + position_, buffer, std::size_t(count));
  position_ += count;
  return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  const std::int64_t base = origin == TSeekOrigin::soBeginning ? 0
                            : origin == TSeekOrigin::soCurrent ? position_
                                                               : std::int64_t(data_.size());
  position_ = base + offset < 0 ? 0 : base + offset;
  return position_;
}

}  // namespace delphi
