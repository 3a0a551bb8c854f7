#include "bmp_page_header.h"

#include "platform/gdi_bmp.h"
#include "processor/page_stream.h"

BmpPageHeader ReadBmpPageLength(const win::BYTE* data, size_t available, win::DWORD* length) {
  try {
    std::optional<platform::BmpLayout> layout = platform::ParseBmpHeader(data, available);
    if (!layout) return available < platform::kBmpHeaderBytes ? BmpPageHeader::kNeedMore : BmpPageHeader::kInvalid;
    if (layout->fileSize > kMaxBmpPageBytes) return BmpPageHeader::kInvalid;
    *length = layout->fileSize;
    return BmpPageHeader::kComplete;
  } catch (const platform::BmpError&) {
    return BmpPageHeader::kInvalid;
  }
}
