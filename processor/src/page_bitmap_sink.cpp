#include "processor/page_bitmap_sink.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/errors.h"
#include "platform/gdi_bmp.h"
#include "support/support_log.h"

using namespace win;

namespace {

// The headers and colour table of any page lie in this many first bytes.
constexpr std::size_t kHeadLimit = 65536;

}  // namespace

bool PageBitmapSink::BeginPage(int) {
  m_bitmap.reset();
  m_pixels = nullptr;
  m_head.clear();
  m_received = 0;
  if (m_waitForMemory) m_waitForMemory();
  return true;
}

// The bytes [at, at + size) of the page: what of them are pixel rows goes
// into the section (a gap before the rows and bytes after them do not).
void PageBitmapSink::PutPixels(std::size_t at, const BYTE* data, std::size_t size) {
  const std::size_t begin = std::max(at, m_pixelOffset);
  const std::size_t end = std::min(at + size, m_pixelOffset + m_imageBytes);
  if (begin < end) std::memcpy(m_pixels + (begin - m_pixelOffset), data + (begin - at), end - begin);
}

// The page's section, once its headers and colour table are in.
bool PageBitmapSink::MakeBitmap() {
  try {
    const std::optional<platform::BmpLayout> layout = platform::ParseBmpHeader(m_head.data(), m_head.size());
    if (!layout || m_head.size() < layout->colorOffset + 4ull * layout->colorCount) return true;  // more to come
    void* bits = nullptr;
    m_bitmap.reset(platform::CreateDIBSectionForBmp(m_head.data(), m_head.size(), &bits));
    m_pixels = static_cast<BYTE*>(bits);
    m_pixelOffset = layout->pixelOffset;
    m_imageBytes = layout->imageBytes;
    PutPixels(0, reinterpret_cast<const BYTE*>(m_head.data()), m_head.size());
    return true;
  } catch (const std::bad_alloc&) {
    m_error = ERROR_NOT_ENOUGH_MEMORY;
  } catch (const platform::BmpError& e) {
    m_error = ERROR_INVALID_DATA;
    LogMessage(2, "[GhostScript] %s\r\n", e.what());
  }
  return false;
}

bool PageBitmapSink::WritePage(const BYTE* data, size_t size) {
  const std::size_t at = m_received;
  m_received += size;
  if (m_bitmap) {
    PutPixels(at, data, size);
    return true;
  }
  const std::size_t take = std::min(size, kHeadLimit - m_head.size());
  m_head.append(reinterpret_cast<const char*>(data), take);
  if (!MakeBitmap()) return false;
  if (!m_bitmap) {
    if (m_head.size() < kHeadLimit) return true;
    m_error = ERROR_INVALID_DATA;
    LogMessage(2, "[GhostScript] The colour table of page bitmaps ends beyond %zu bytes.\r\n", kHeadLimit);
    return false;
  }
  PutPixels(at + take, data + take, size - take);
  return true;
}

BYTE* PageBitmapSink::Room(size_t& size) {
  const std::size_t end = m_pixelOffset + m_imageBytes;
  if (!m_bitmap || m_received < m_pixelOffset || m_received >= end) return nullptr;
  size = std::min(size, end - m_received);
  return m_pixels + (m_received - m_pixelOffset);
}

void PageBitmapSink::EndPage(bool complete) {
  m_head.clear();
  m_pixels = nullptr;
  PageBitmap page = std::move(m_bitmap);
  // A whole page holds all its pixel rows: its length covers them.
  if (complete && page) m_handler(std::move(page));
}
