/*
 * Base for processors that turn input bytes into output bytes in one of two ways. With both caller
 * pointers set, it makes a single call over the caller's blocks. Otherwise it runs a loop that
 * pulls blocks through OnRead and pushes results through OnWrite, using two reusable work buffers.
 * Every setter goes through CheckNotBusy. processedSize_ ends as the total number of output bytes.
 */
#include "framework7/rtl/buffer_processor.h"

#include "framework7/rtl/exceptions.h"
#include "framework7/rtl/resources.h"

namespace fw7 {

CAbstractBufferProcessor::~CAbstractBufferProcessor() = default;

void CAbstractBufferProcessor::SetInput(const void* input) {
  CheckNotBusy();
  input_ = input;
}

void CAbstractBufferProcessor::SetInputSize(std::size_t size) {
  CheckNotBusy();
  inputSize_ = size;
}

void CAbstractBufferProcessor::SetOutput(void* output) {
  CheckNotBusy();
  output_ = output;
}

void CAbstractBufferProcessor::SetOutputSize(std::size_t size) {
  CheckNotBusy();
  outputSize_ = size;
}

void CAbstractBufferProcessor::RaiseError(const std::string& message) { throw CBufferException(message); }

void CAbstractBufferProcessor::DoExecute() {
  if (input_ && output_) {
    // One Process call with eof set covers all the input, limited by the caller's output size.
    processedSize_ = std::size_t(Process(input_, std::int64_t(inputSize_), true, std::int64_t(outputSize_), output_));
    return;
  }
  processedSize_ = 0;
  // The work buffers are made on the first loop run, kept for later runs and resized to the block
  // sizes each time.
  if (!inputBuffer_) inputBuffer_.reset(New<CBuffer>());
  if (!outputBuffer_) outputBuffer_.reset(New<CBuffer>());
  const std::int64_t inBlock = GetInputBlockSize();
  const std::int64_t outBlock = GetOutputBlockSize();
  inputBuffer_->SetSize(std::size_t(inBlock));
  outputBuffer_->SetSize(std::size_t(outBlock));
  // Without OnGetSize the total is 0 and no progress is reported.
  const std::int64_t total = OnGetSize ? OnGetSize(this) : 0;
  std::int64_t count = 0;
  for (;;) {
    bool eof = true;
    // eof starts true, so a reader that never sets it ends the loop after one block.
    const std::int64_t n = OnRead ? OnRead(this, inputBuffer_->Data(), inBlock, eof) : 0;
    if (n > 0) {
      // A count larger than the block the callback was given raises an overflow error rather than
      // being accepted.
      if (n > inBlock) RaiseError(res::SBufferOverflow);
      count += n;
      // Progress counts are cut to 32 bits.
      if (total > 0) NotifyProgress(std::int32_t(count), std::int32_t(total));
      const std::int64_t m = Process(inputBuffer_->Data(), n, eof, outBlock, outputBuffer_->Data());
      if (m > 0) {
        if (m > outBlock) RaiseError(res::SBufferOverflow);
        if (OnWrite) OnWrite(this, outputBuffer_->Data(), m, eof);
        processedSize_ += std::size_t(m);
      }
    }
    // The loop stops at eof, on a read of 0 or less, or when aborted.
    if (eof || n <= 0 || IsAborted()) break;
  }
}

}  // namespace fw7
