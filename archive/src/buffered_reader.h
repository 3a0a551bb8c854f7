// A read-only view of a stream through a buffer: the entry table is read
// field by field, which on a file stream would cost system calls per field.
#pragma once
#include <cstdint>
#include <vector>

#include "delphi/streams.h"

namespace rumbo {

class TBufferedReader : public delphi::TStream {
  DELPHI_CLASS(TBufferedReader, delphi::TStream)

 public:
  // Reads `source` (not owned) from its current position on.
  explicit TBufferedReader(delphi::TStream& source);

  std::int64_t Read(void* buffer, std::int64_t count) override;
  // EWriteError: the view is read-only.
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, delphi::TSeekOrigin origin) override;
  std::int64_t Size() override { return size_; }

 private:
  delphi::TStream& source_;
  std::int64_t size_;
  std::int64_t position_;
  std::int64_t bufferStart_ = 0;  // the source position of buffer_[0]
  std::vector<std::uint8_t> buffer_;
};

}  // namespace rumbo
