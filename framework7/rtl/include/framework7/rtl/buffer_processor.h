// An executable component that turns an input block, or a stream of blocks
// read and written through its events, into output.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

#include "framework7/rtl/buffer.h"
#include "framework7/rtl/execution.h"

namespace fw7 {

class CAbstractBufferProcessor : public CExecutableComponent {
  FW7_CLASS(CAbstractBufferProcessor, CExecutableComponent)

 public:
  explicit CAbstractBufferProcessor(TComponent* owner) : CExecutableComponent(owner) {}
  ~CAbstractBufferProcessor() override;

  std::int32_t BlockSize = 1024;

  // Each raises "System is busy." while the processor runs.
  void SetInput(const void* input);
  void SetInputSize(std::size_t size);
  void SetOutput(void* output);
  void SetOutputSize(std::size_t size);
  std::size_t ProcessedSize() const { return processedSize_; }

  std::function<std::int64_t(CAbstractBufferProcessor*)> OnGetSize;
  // Returns the bytes read into buffer (at most count); sets eof at the end.
  std::function<std::int64_t(CAbstractBufferProcessor*, void* buffer, std::int64_t count, bool& eof)> OnRead;
  std::function<void(CAbstractBufferProcessor*, const void* buffer, std::int64_t count, bool eof)> OnWrite;

  virtual std::int64_t GetInputBlockSize() = 0;
  virtual std::int64_t GetOutputBlockSize() = 0;
  // Processes one block; returns the bytes written to output.
  virtual std::int64_t Process(const void* input, std::int64_t inputCount, bool final, std::int64_t outputCapacity,
                               void* output) = 0;

 protected:
  void DoExecute() override;
  // Raises the processor's error class (CBufferException here).
  [[noreturn]] virtual void RaiseError(const std::string& message);

 private:
  const void* input_ = nullptr;
  std::size_t inputSize_ = 0;
  void* output_ = nullptr;
  std::size_t outputSize_ = 0;
  std::size_t processedSize_ = 0;
  TOwned<CBuffer> inputBuffer_;
  TOwned<CBuffer> outputBuffer_;
};

}  // namespace fw7
