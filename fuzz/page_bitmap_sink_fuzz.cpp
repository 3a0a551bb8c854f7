// Ghostscript's output kept in memory: any bytes, cut into blocks of any size
// and read either through blocks or straight into the page bitmaps, give
// only whole pages whose bitmaps hold exactly the pixel rows of their own BMP
// file, and nothing is read or written outside a bitmap.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gdi_bitmap.h"
#include "platform/gdi_bmp.h"
#include "processor/page_bitmap_sink.h"
#include "processor/page_stream.h"

namespace {

using Bytes = std::vector<win::BYTE>;

// Keeps its own copy of each page's bytes on the way to the bitmap sink.
class Recorder : public PageSink {
 public:
  explicit Recorder(PageBitmapSink& sink) : m_sink(sink) {}
  bool BeginPage(int pageNumber) override {
    page.clear();
    return m_sink.BeginPage(pageNumber);
  }
  bool WritePage(const win::BYTE* data, std::size_t size) override {
    page.insert(page.end(), data, data + size);
    return m_sink.WritePage(data, size);
  }
  void EndPage(bool complete) override { m_sink.EndPage(complete); }
  win::BYTE* Room(std::size_t& size) override { return m_room = m_sink.Room(size); }
  void Filled(std::size_t size) override {
    page.insert(page.end(), m_room, m_room + size);
    m_sink.Filled(size);
  }

  Bytes page;

 private:
  PageBitmapSink& m_sink;
  win::BYTE* m_room = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const bool direct = (data[0] & 1) != 0;
  const std::size_t block = 1 + data[1] * 17;
  data += 2;
  size -= 2;
  Recorder* recorder = nullptr;
  PageBitmapSink sink([&](PageBitmap page) {
    const Bytes& file = recorder->page;
    win::DIBSECTION section{};
    if (win::GetObject(page.get(), sizeof section, &section) != static_cast<int>(sizeof section)) __builtin_trap();
    try {
      const platform::BmpLayout layout = platform::ParseBmp(file.data(), file.size());
      if (section.dsBmih.biSizeImage != layout.imageBytes ||
          std::memcmp(section.dsBm.bmBits, file.data() + layout.pixelOffset, layout.imageBytes) != 0)
        __builtin_trap();
    } catch (const platform::BmpError&) {
      __builtin_trap();  // a page handed on is a whole, valid BMP file
    }
  });
  Recorder record(sink);
  recorder = &record;
  PageStream stream(PageStream::Layout::kBmpSequence, record);
  bool going = true;
  for (std::size_t at = 0; going && at < size;) {
    std::size_t n = size - at < block ? size - at : block;
    win::BYTE* room = direct ? stream.Room(n) : nullptr;
    if (room != nullptr) {
      std::memcpy(room, data + at, n);
      stream.Filled(n);
    } else {
      going = stream.Write(data + at, n);
    }
    at += n;
  }
  if (going) stream.Finish();
  return 0;
}
