#include "bmp_page_header.h"

#include <cstdint>
#include <cstdlib>

#include "platform/gdi_bmp.h"
#include "processor/page_stream.h"

namespace {

// Offsets in a BMP file: "BM", then the info header's width, height and bits per pixel.
constexpr size_t kWidthAt = 18, kHeightAt = 22, kBitCountAt = 28, kSizesEnd = 30;

int64_t SignedField(const win::BYTE* data, size_t at) {
  const uint32_t value = data[at] | (data[at + 1] << 8) | (data[at + 2] << 16) | (uint32_t{data[at + 3]} << 24);
  return static_cast<int32_t>(value);
}

// Whether the pixels the headers declare need more than a page may have.
bool DeclaresTooManyPixels(const win::BYTE* data, size_t available) {
  if (available < kSizesEnd || data[0] != 'B' || data[1] != 'M') return false;
  const int64_t width = SignedField(data, kWidthAt), height = SignedField(data, kHeightAt);
  const int64_t bits = data[kBitCountAt] | (data[kBitCountAt + 1] << 8);
  const int64_t rowBytes = (std::abs(width) * bits + 31) / 32 * 4;
  // Divided, not multiplied: the product of two hostile fields overflows.
  return rowBytes != 0 && std::abs(height) > static_cast<int64_t>(kMaxBmpPageBytes) / rowBytes;
}

}  // namespace

BmpPageHeader ReadBmpPageLength(const win::BYTE* data, size_t available, win::DWORD* length) {
  if (DeclaresTooManyPixels(data, available)) return BmpPageHeader::kTooLarge;
  try {
    std::optional<platform::BmpLayout> layout = platform::ParseBmpHeader(data, available);
    if (!layout) return available < platform::kBmpHeaderBytes ? BmpPageHeader::kNeedMore : BmpPageHeader::kInvalid;
    if (layout->fileSize > kMaxBmpPageBytes) return BmpPageHeader::kTooLarge;
    *length = layout->fileSize;
    return BmpPageHeader::kComplete;
  } catch (const platform::BmpError&) {
    return BmpPageHeader::kInvalid;
  }
}
