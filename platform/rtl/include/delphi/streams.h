// The platform's streams: TStream with read, write and seek, TFileStream on a
// file and TMemoryStream in memory.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "delphi/platform_classes.h"

namespace delphi {

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream : public TObject {
  DELPHI_CLASS(TStream, TObject)

 public:
  // Bytes read or written (fewer at the end).
  virtual std::int64_t Read(void* buffer, std::int64_t count) = 0;
  virtual std::int64_t Write(const void* buffer, std::int64_t count) = 0;
  virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;

  std::int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(std::int64_t p) { Seek(p, TSeekOrigin::soBeginning); }
  virtual std::int64_t Size();

  // All or EReadError / EWriteError.
  void ReadBuffer(void* buffer, std::int64_t count);
  void WriteBuffer(const void* buffer, std::int64_t count);
  std::int32_t ReadInt32();
  std::uint32_t ReadUInt32();
  void WriteInt32(std::int32_t v);
};

enum TFileMode : std::uint32_t {
  fmOpenRead = 0x0000,
  fmOpenWrite = 0x0001,
  fmOpenReadWrite = 0x0002,
  fmShareDenyNone = 0x0040,
  fmCreate = 0xFF00,
};

class TFileStream : public TStream {
  DELPHI_CLASS(TFileStream, TStream)

 public:
  // EFOpenError / EFCreateError when the file cannot be opened or made, with
  // the system's reason, or "Not a regular file" for a folder, FIFO, socket
  // or device (refused without waiting for it).
  TFileStream(const std::string& fileName, std::uint32_t mode);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;
  const std::string& FileName() const { return fileName_; }

  std::int64_t Read(void* buffer, std::int64_t count) override;
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;

 private:
  std::string fileName_;
  int fd_ = -1;
};

class TMemoryStream : public TStream {
  DELPHI_CLASS(TMemoryStream, TStream)

 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<std::uint8_t> data) : data_(std::move(data)) {}

  std::int64_t Read(void* buffer, std::int64_t count) override;
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  const std::vector<std::uint8_t>& Data() const { return data_; }

 private:
  std::vector<std::uint8_t> data_;
  std::int64_t position_ = 0;
};

}  // namespace delphi
