// The byte buffer and the buffer processor (unit KuUtils). Every block the
// buffer allocates or frees is reported to the debug tracker.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "delphi/streams.h"
#include "framework6/rtl/execution.h"
#include "framework6/rtl/serialization.h"

namespace fw6 {

// Persists itself in the object stream in two forms: raw (a 32-bit size and
// the bytes) and, for the markup input, one text property "Data" holding the
// Base64 text.
class CBuffer : public CInterfacedPersistent, public virtual IPersistentData {
  DELPHI_CLASS(CBuffer, CInterfacedPersistent)

 public:
  ~CBuffer() override;
  void* FindInterface(const TGUID& iid) override;

  std::int32_t Size() const { return size_; }
  std::uint8_t* Data() const { return data_; }
  // Nothing for the same size; 0 frees the block; a new block is zero-filled.
  void SetSize(std::int32_t size);
  // Count is lowered to the source's size; the buffer grows to it, never shrinks.
  void CopyFrom(const CBuffer& source, std::int32_t count);
  void Assign(const TPersistent* source) override;
  bool Equals(const CBuffer& other) const;
  std::string AsText() const;
  void SetAsText(const std::string& text);
  // The whole stream, from its start.
  void LoadFromStream(delphi::TStream& stream);
  void LoadFromFile(const std::string& fileName);

  // The raw form; a stored size beyond the data raises CSerializeException.
  void WriteObjectData(CAbstractObjectOutput& output) override;
  void ReadObjectData(CAbstractObjectInput& input) override;
  // The property form.
  void WriteObjectDataMode(int mode, CAbstractObjectOutput& output) override;
  void ReadObjectDataMode(int mode, CAbstractMLDataInput& input) override;

 private:
  std::int32_t size_ = 0;
  std::uint8_t* data_ = nullptr;
};

// Turns an input block, or a stream of blocks read and written through its
// hooks, into output.
class CAbstractBufferProcessor : public CExecutableComponent {
  DELPHI_CLASS(CAbstractBufferProcessor, CExecutableComponent)

 public:
  explicit CAbstractBufferProcessor(TComponent* owner);
  ~CAbstractBufferProcessor() override;

  std::int32_t BlockSize = 1024;
  // Each raises "System is busy." while the processor runs.
  void SetInput(const void* input);
  void SetInputSize(std::int64_t size);
  void SetOutput(void* output);
  void SetOutputSize(std::int64_t size);
  std::int64_t ProcessedSize() const { return processedSize_; }

  std::function<std::int64_t(CAbstractBufferProcessor*)> OnGetSize;
  std::function<std::int64_t(CAbstractBufferProcessor*, void* buffer, std::int64_t count, bool& eof)> OnRead;
  std::function<void(CAbstractBufferProcessor*, const void* buffer, std::int64_t count, bool eof)> OnWrite;

  virtual std::int64_t GetInputBlockSize() = 0;
  virtual std::int64_t GetOutputBlockSize() = 0;
  // Processes one block; returns the bytes written to output.
  virtual std::int64_t Process(const void* input, std::int64_t inputCount, bool final, std::int64_t outputCapacity,
                               void* output) = 0;

 protected:
  void DoExecute() override;
  virtual std::int64_t GetSize() { return OnGetSize ? OnGetSize(this) : 0; }
  virtual std::int64_t ReadBlock(void* buffer, std::int64_t count, bool& eof);
  virtual void WriteBlock(const void* buffer, std::int64_t count, bool eof) {
    if (OnWrite) OnWrite(this, buffer, count, eof);
  }
  // CExecuteException here; the ciphers raise CCryptoException.
  [[noreturn]] virtual void RaiseError(const std::string& message);

 private:
  const void* input_ = nullptr;
  std::int64_t inputSize_ = 0;
  void* output_ = nullptr;
  std::int64_t outputSize_ = 0;
  std::int64_t processedSize_ = 0;
  CBuffer* inputBuffer_ = nullptr;
  CBuffer* outputBuffer_ = nullptr;
};

}  // namespace fw6
