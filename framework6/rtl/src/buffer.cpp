/*
 * Provides a growable byte block on the C heap, registered with the debug registry while it lives,
 * and a base processor that pushes data through a Process step. CBuffer can be copied, compared,
 * loaded from a stream or file, and serialized either as a length-prefixed binary run or as Base64
 * text under the name "Data". CAbstractBufferProcessor either processes caller memory in one call
 * or streams through two scratch buffers. It creates those buffers on its first streaming run and
 * frees them on destruction.
 */
#include "framework6/rtl/buffer.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "delphi/format.h"
#include "fwformats/base64.h"
#include "fwformats/format_error.h"
#include "framework6/rtl/base64_coding.h"
#include "framework6/rtl/debug.h"
#include "framework6/rtl/exceptions.h"
#include "framework6/rtl/resources.h"
#include "framework6/rtl/system.h"

namespace fw6 {

namespace {

void Untrack(const void* block) {
  if (!block) return;
  if (CAbstractDebug* debug = CSystem::DebugIfCreated()) debug->RemoveReference(block);
}

}  // namespace

// CBuffer

CBuffer::~CBuffer() { SetSize(0); }

void* CBuffer::FindInterface(const TGUID& iid) {
  if (iid == IPersistentData::IID) return static_cast<IPersistentData*>(this);
  return CInterfacedPersistent::FindInterface(iid);
}

// Negative sizes act as zero. The block is untracked before realloc because its address may
// change. If realloc fails, the old block is still valid, so it is tracked again before throwing.
// Growth zero-fills the new tail: going from 4 to 10 bytes clears bytes 4 to 9, while shrinking
// keeps the leading bytes.
void CBuffer::SetSize(std::int32_t size) {
  if (size < 0) size = 0;
  if (size == size_) return;
  Untrack(data_);
  if (size == 0) {
    std::free(data_);
    data_ = nullptr;
  } else {
    auto* block = static_cast<std::uint8_t*>(std::realloc(data_, std::size_t(size)));
    if (!block) {
      CSystem::Debug()->AddMemory(data_);
      throw std::bad_alloc();
    }
    if (size > size_) std::memset(block + size_, 0, std::size_t(size - size_));
    data_ = block;
    CSystem::Debug()->AddMemory(data_);
  }
  size_ = size;
}

// Copies at most the source's size and only ever grows this buffer: copying 3 bytes into an 8-byte
// buffer changes the first 3 and leaves the size at 8. A zero or negative count does nothing.
void CBuffer::CopyFrom(const CBuffer& source, std::int32_t count) {
  if (count > source.size_) count = source.size_;
  if (count <= 0) return;
  if (size_ < count) SetSize(count);
  if (data_ && source.data_) std::memmove(data_, source.data_, std::size_t(count));
}

void CBuffer::Assign(const TPersistent* source) {
  if (source == this) return;
  // Through CopyFrom, assigning an empty buffer leaves this one unchanged, and a shorter one
  // overwrites only a prefix.
  if (const auto* b = dynamic_cast<const CBuffer*>(source)) return CopyFrom(*b, b->size_);
  CInterfacedPersistent::Assign(source);
}

bool CBuffer::Equals(const CBuffer& other) const {
  // Two empty buffers compare equal without calling memcmp on their possibly null pointers.
  return other.size_ == size_ && (size_ == 0 || std::memcmp(other.data_, data_, std::size_t(size_)) == 0);
}

std::string CBuffer::AsText() const {
  std::string text;
  if (size_) CBase64Encoder::Encode(data_, size_, text);
  return text;
}

void CBuffer::SetAsText(const std::string& text) {
  std::vector<std::uint8_t> bytes;
  try {
    // Decoding finishes before SetSize, so text that fails to decode leaves the buffer untouched.
    fwformats::Base64Decode(text, bytes);
  } catch (const fwformats::FormatError& e) {
    RaiseFormatError(e);
  }
  SetSize(static_cast<std::int32_t>(bytes.size()));
  if (!bytes.empty()) std::memcpy(data_, bytes.data(), bytes.size());
}

void CBuffer::LoadFromStream(delphi::TStream& stream) {
  const std::int64_t size = stream.Size();
  // The size must fit the 32-bit size field, so larger streams are refused before anything is
  // allocated.
  if (size > 0x7FFFFFFF) throw CSerializeException(delphi::Format(res::SInvalidStreamLength, -1));
  SetSize(static_cast<std::int32_t>(size));
  stream.SetPosition(0);
  if (size) stream.ReadBuffer(data_, size);
}

void CBuffer::LoadFromFile(const std::string& fileName) {
  delphi::TFileStream stream(fileName, delphi::fmOpenRead | delphi::fmShareDenyNone);
  LoadFromStream(stream);
}

void CBuffer::WriteObjectData(CAbstractObjectOutput& output) {
  output.WriteInteger(size_);
  if (size_) output.WriteBuffer(data_, size_);
}

void CBuffer::ReadObjectData(CAbstractObjectInput& input) {
  const std::int32_t size = input.ReadInteger();
  // Checked before anything is allocated.
  if (size < 0 || size > input.Remaining()) throw CSerializeException(delphi::Format(res::SInvalidStreamLength, size));
  SetSize(size);
  if (size) input.ReadBuffer(data_, size);
}

void CBuffer::WriteObjectDataMode(int, CAbstractObjectOutput& output) {
  // Writes one named item (the count, the name "Data" and the Base64 text), which
  // ReadObjectDataMode reads back by that name.
  output.WriteCompactInteger(1);
  output.WriteString("Data");
  output.WriteString(AsText());
}

void CBuffer::ReadObjectDataMode(int, CAbstractMLDataInput& input) { SetAsText(input.ReadText("Data")); }

// CAbstractBufferProcessor

CAbstractBufferProcessor::CAbstractBufferProcessor(TComponent* owner) : CExecutableComponent(owner) {}

CAbstractBufferProcessor::~CAbstractBufferProcessor() {
  Free(inputBuffer_);
  Free(outputBuffer_);
}

void CAbstractBufferProcessor::SetInput(const void* input) {
  CheckNotBusy();
  input_ = input;
}

void CAbstractBufferProcessor::SetInputSize(std::int64_t size) {
  CheckNotBusy();
  inputSize_ = size;
}

void CAbstractBufferProcessor::SetOutput(void* output) {
  CheckNotBusy();
  output_ = output;
}

void CAbstractBufferProcessor::SetOutputSize(std::int64_t size) {
  CheckNotBusy();
  outputSize_ = size;
}

void CAbstractBufferProcessor::RaiseError(const std::string& message) { throw CExecuteException(message); }

// With no OnRead handler, the input is treated as already at its end and nothing is read.
std::int64_t CAbstractBufferProcessor::ReadBlock(void* buffer, std::int64_t count, bool& eof) {
  if (!OnRead) {
    eof = true;
    return 0;
  }
  return OnRead(this, buffer, count, eof);
}

// Direct mode: when both pointers are set, the whole input goes to Process once with the end flag
// set, and OutputSize is the output capacity.
void CAbstractBufferProcessor::DoExecute() {
  if (input_ && output_) {
    processedSize_ = Process(input_, inputSize_, true, outputSize_, output_);
    return;
  }
  processedSize_ = 0;
  if (!inputBuffer_) inputBuffer_ = New<CBuffer>();
  if (!outputBuffer_) outputBuffer_ = New<CBuffer>();
  const std::int64_t inBlock = GetInputBlockSize();
  const std::int64_t outBlock = GetOutputBlockSize();
  inputBuffer_->SetSize(static_cast<std::int32_t>(inBlock));
  outputBuffer_->SetSize(static_cast<std::int32_t>(outBlock));
  const std::int64_t total = GetSize();
  std::int64_t count = 0;
  // Streaming mode: each pass reads up to one input block, reports progress against GetSize,
  // processes the block and writes what came out. With a total of 10000 and a block of 4096,
  // progress goes 4096, 8192, 10000 if the reader returns those counts. The loop ends at end of
  // input, on a read of zero or less, or on abort.
  for (;;) {
    bool eof = false;
    const std::int64_t n = ReadBlock(inputBuffer_->Data(), inBlock, eof);
    if (n > 0) {
      // A count larger than its block would have overrun the scratch buffer, so it is treated as
      // an error.
      if (n > inBlock) RaiseError(res::SBufferOverflow);
      count += n;
      if (total > 0) ShowProgress(static_cast<std::int32_t>(count), static_cast<std::int32_t>(total));
      const std::int64_t m = Process(inputBuffer_->Data(), n, eof, outBlock, outputBuffer_->Data());
      if (m > 0) {
        if (m > outBlock) RaiseError(res::SBufferOverflow);
        WriteBlock(outputBuffer_->Data(), m, eof);
        processedSize_ += m;
      }
    }
    if (eof || n <= 0 || IsAborted()) break;
  }
}

}  // namespace fw6
