/*
 * Holds a block of bytes loaded from a file and stores it into, or restores it from, a stream as a
 * 32-bit length followed by the bytes. WriteData and ReadData share that layout, so one
 * component's output can be read back by another.
 */
#include "framework7/product/data_component.h"

#include "framework7/rtl/platform_rtl.h"
#include "delphi/platform_exceptions.h"
#include "delphi/text_utils.h"
#include "framework7/rtl/file_utils.h"

namespace fw7 {

void KuDataComponent::SetFileName(const std::string& fileName) {
  // A name equal to the current one without regard to case, or a file that does not exist, leaves
  // both block and name unchanged.
  if (SameText(fileName, fileName_) || !CFile::Exists(fileName)) return;
  TFileStream file(fileName, fmOpenRead | fmShareDenyNone);
  std::vector<std::uint8_t> bytes(static_cast<size_t>(file.Size()));
  file.ReadBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  // Assigned only after the whole read succeeded, so a failed read keeps the old block.
  data_ = std::move(bytes);
  fileName_ = fileName;
}

void KuDataComponent::WriteData(TStream& stream) const {
  const std::int32_t size = Size();
  // Four length bytes come first, so a 7-byte block takes 11 bytes in the stream.
  stream.WriteBuffer(&size, sizeof size);
  stream.WriteBuffer(data_.data(), size);
}

void KuDataComponent::ReadData(TStream& stream) {
  const std::uint32_t size = stream.ReadUInt32();
  // A length is trusted only as far as the stream reaches.
  if (size > static_cast<std::uint64_t>(stream.Size() - stream.Position())) throw EReadError("Stream read error");
  std::vector<std::uint8_t> bytes(size);
  stream.ReadBuffer(bytes.data(), size);
  data_ = std::move(bytes);
}

}  // namespace fw7
