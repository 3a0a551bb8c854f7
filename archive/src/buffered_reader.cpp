/*
 * Serves reads of a source stream from a window of up to 64 KiB, so many small field reads cost
 * one source read per window. The reader keeps its own position and the size taken at
 * construction; it sets its position on the source before each source read, so the source's
 * position between calls does not matter. Seek only moves the kept position, and nothing is read
 * until the next Read.
 */
#include "buffered_reader.h"

#include <algorithm>
#include <cstring>

#include "delphi/platform_exceptions.h"

namespace rumbo {

namespace {
constexpr std::int64_t kBufferSize = 64 * 1024;
}  // namespace

TBufferedReader::TBufferedReader(delphi::TStream& source)
    : source_(source), size_(source.Size()), position_(source.Position()) {}

std::int64_t TBufferedReader::Read(void* buffer, std::int64_t count) {
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::int64_t done = 0;
  while (done < count && position_ < size_) {
    const std::int64_t offset = position_ - bufferStart_;
    // The position lies outside the buffered window: at the start, after a seek, or past the
    // window's end.
    if (offset < 0 || offset >= std::int64_t(buffer_.size())) {
      // Refill from the position on; a large read goes past the buffer.
      if (count - done >= kBufferSize) {
        source_.SetPosition(position_);
        const std::int64_t read = source_.Read(out + done, count - done);
        if (read <= 0) break;
        done += read;
        position_ += read;
        continue;
      }
      // The window is cut at the stream's end: with 10 000 bytes left it holds 10 000.
      buffer_.resize(std::size_t(std::min(kBufferSize, size_ - position_)));
      source_.SetPosition(position_);
      const std::int64_t read = source_.Read(buffer_.data(), std::int64_t(buffer_.size()));
      // A short read shrinks the window so later offset checks stay within the bytes actually
      // read; a negative result counts as empty.
      buffer_.resize(std::size_t(std::max<std::int64_t>(read, 0)));
      bufferStart_ = position_;
      if (read <= 0) break;
      continue;
    }
    const std::int64_t piece = std::min(count - done, std::int64_t(buffer_.size()) - offset);
    std::memcpy(out + done, buffer_.data() + offset, std::size_t(piece));
    done += piece;
    position_ += piece;
  }
  return done;
}

std::int64_t TBufferedReader::Write(const void*, std::int64_t) { throw delphi::EWriteError("read-only stream"); }

std::int64_t TBufferedReader::Seek(std::int64_t offset, delphi::TSeekOrigin origin) {
  switch (origin) {
    case delphi::TSeekOrigin::soBeginning: position_ = offset; break;
    case delphi::TSeekOrigin::soCurrent: position_ += offset; break;
    case delphi::TSeekOrigin::soEnd: position_ = size_ + offset; break;
  }
  // Seeks before the start land at 0; a position past the end is kept, and Read then returns 0.
  position_ = std::max<std::int64_t>(position_, 0);
  return position_;
}

}  // namespace rumbo
