// The stream that cuts Ghostscript's output into page files: any bytes, cut
// into blocks of any size, give only whole pages whose length is what their
// own BMP header says, and never an open page at the end.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "processor/page_stream.h"

namespace {

class CheckingSink : public PageSink {
 public:
  bool BeginPage(int pageNumber) override {
    if (open || pageNumber != pages + 1) __builtin_trap();
    open = true;
    ++pages;
    written = 0;
    return true;
  }
  bool WritePage(const win::BYTE* data, std::size_t size) override {
    if (!open) __builtin_trap();
    for (std::size_t i = 0; i < size && written + i < sizeof start; ++i) start[written + i] = data[i];
    written += size;
    return true;
  }
  void EndPage(bool complete) override {
    if (!open) __builtin_trap();
    open = false;
    if (!complete || !bmp) return;
    std::uint32_t length = start[2] | start[3] << 8 | start[4] << 16 | static_cast<std::uint32_t>(start[5]) << 24;
    if (written < 6 || start[0] != 'B' || start[1] != 'M' || written != length) __builtin_trap();
  }

  bool bmp = true;
  bool open = false;
  int pages = 0;
  std::size_t written = 0;
  win::BYTE start[6] = {};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const bool bmp = (data[0] & 1) == 0;
  const std::size_t block = 1 + data[1] * 17;
  data += 2;
  size -= 2;
  CheckingSink sink;
  sink.bmp = bmp;
  {
    PageStream stream(bmp ? PageStream::Layout::kBmpSequence : PageStream::Layout::kSingleFile, sink);
    bool going = true;
    for (std::size_t at = 0; going && at < size; at += block)
      going = stream.Write(data + at, size - at < block ? size - at : block);
    if (going) stream.Finish();
    if (sink.open && stream.GetFailure() != PageStream::Failure::kNone) __builtin_trap();
    if (stream.GetPagesDelivered() > sink.pages) __builtin_trap();
  }
  if (sink.open) __builtin_trap();
  return 0;
}
