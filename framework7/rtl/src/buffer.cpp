/*
 * Holds a resizable raw byte block from the memory service and persists it two ways: on a stream
 * as a 32-bit length followed by the bytes, or as Base64 text under the "Data" property. SetSize
 * is the only place that allocates, reallocates or frees data_. Every load path goes through it,
 * so size_ and the block stay in step.
 */
#include "framework7/rtl/buffer.h"

#include <cstring>
#include <vector>

#include "fwformats/base64.h"
#include "fwformats/format_error.h"
#include "framework7/rtl/base64.h"
#include "framework7/rtl/memory_service.h"
#include "delphi/platform_exceptions.h"
#include "framework7/rtl/platform_rtl.h"
#include "framework7/rtl/resources.h"

namespace fw7 {

CBuffer::~CBuffer() { CMemoryService::FreeMem(data_); }

void* CBuffer::FindInterface(const TGUID& iid) {
  if (iid == IRawPersistent::IID) return static_cast<IRawPersistent*>(this);
  if (iid == IPropertyPersistent::IID) return static_cast<IPropertyPersistent*>(this);
  return CInterfacedPersistent::FindInterface(iid);
}

void CBuffer::SetSize(std::size_t size) {
  if (size == size_) return;
  // A size of 0 frees the block, a first nonzero size allocates, and any other change reallocates.
  if (size == 0) {
    CMemoryService::FreeMem(data_);
  } else if (data_) {
    CMemoryService::ReallocMem(data_, size);
  } else {
    data_ = CMemoryService::GetMem(size);
  }
  size_ = size;
}

void CBuffer::CopyFrom(const CBuffer& source, std::size_t count) {
  // count is clamped to the source size, and the buffer only grows. Copying 10 bytes from a 4-byte
  // source into an 8-byte buffer copies 4 bytes, keeps size 8 and leaves bytes 4 to 7 as they
  // were.
  if (count > source.size_) count = source.size_;
  if (size_ < count) SetSize(count);
  if (count && data_ && source.data_) std::memmove(data_, source.data_, count);
}

void CBuffer::Assign(const TPersistent* source) {
  // Assign goes through CopyFrom, so a larger target keeps its trailing bytes and its size.
  if (const auto* b = dynamic_cast<const CBuffer*>(source)) return CopyFrom(*b, b->size_);
  CInterfacedPersistent::Assign(source);
}

bool CBuffer::Equals(IObject* other) {
  const auto* b = other ? dynamic_cast<const CBuffer*>(other->GetObject()) : nullptr;
  // Two empty buffers are equal without their data pointers being read.
  return b && b->size_ == size_ && (size_ == 0 || std::memcmp(b->data_, data_, size_) == 0);
}

std::string CBuffer::AsText() const { return size_ ? CBase64Encoder::Encode(data_, size_) : std::string(); }

void CBuffer::SetAsText(const std::string& text) {
  std::vector<std::uint8_t> bytes;
  try {
    // Decoding into a local vector first means bad text throws before the buffer is touched, so
    // the old contents survive.
    fwformats::Base64Decode(text, bytes);
  } catch (const fwformats::FormatError& e) {
    RaiseFormatError(e);
  }
  SetSize(bytes.size());
  if (!bytes.empty()) std::memcpy(data_, bytes.data(), bytes.size());
}

void CBuffer::SaveToStream(TStream& stream) {
  // The size is written as a signed 32-bit value and read back as unsigned.
  stream.WriteInt32(static_cast<std::int32_t>(size_));
  stream.WriteBuffer(data_, std::int64_t(size_));
}

void CBuffer::LoadFromStream(TStream& stream) {
  const std::uint32_t size = stream.ReadUInt32();
  // A size beyond what the stream holds would allocate for nothing.
  if (std::int64_t(size) > stream.Size() - stream.Position()) throw EReadError(res::SReadError);
  SetSize(size);
  stream.ReadBuffer(data_, std::int64_t(size));
}

void CBuffer::SaveProperties(IPropertyWriter& writer) { writer.WriteString("Data", AsText()); }

void CBuffer::LoadProperties(IPropertyReader& reader) { SetAsText(reader.ReadString("Data")); }

}  // namespace fw7
