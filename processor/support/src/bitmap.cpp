#include "support/bitmap.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/gdi_dc.h"
#include "platform/page_memory.h"
#include "support/runtime_error.h"
#include "support/support_log.h"
#include "support/sys_utils.h"

using namespace win;

namespace {

constexpr size_t kHeaderSize = sizeof(BITMAPINFOHEADER);

[[noreturn]] void Fail(const char* logText, const char* message, int line) {
  WriteLog(logText, SUPPORT_SOURCE, line);
  throw CRuntimeError(message);
}

// Reads up to `count` colour-table entries of a DIB section through a memory DC.
UINT ReadColorTable(HBITMAP bitmap, RGBQUAD* colors, UINT count) {
  HDC memory = CreateCompatibleDC(nullptr);
  if (memory == nullptr) return 0;
  HGDIOBJ previous = SelectObject(memory, bitmap);
  UINT read = ::win::GetDIBColorTable(memory, 0, count, colors);
  SelectObject(memory, previous);
  DeleteDC(memory);
  return read;
}

}  // namespace

CBitmap::CBitmap(HBITMAP bitmap, SectionPixels sectionPixels) : m_sectionPixels(sectionPixels) { Attach(bitmap); }

CBitmap::~CBitmap() { Clear(); }

void CBitmap::DropBlock() {
  platform::FreePageMemory(m_dib);
  m_dib = nullptr;
  m_bits = nullptr;
}

void CBitmap::Clear() {
  DropBlock();
  if (m_palette != nullptr) DeleteObject(m_palette);
  m_palette = nullptr;
}

void CBitmap::Attach(HBITMAP bitmap) {
  Clear();
  BITMAP record{};
  if (bitmap == nullptr || GetObjectA(bitmap, sizeof record, &record) != sizeof record)
    Fail("Invalid Bitmap. File %s, Line %d.\r\n", "Invalid Bitmap.", __LINE__);
  if (record.bmBits != nullptr) {
    CopyDIBSection(bitmap);
  } else {
    if (GetWinNTVersion() == 0) m_palette = CreatePaletteFromColorTable(bitmap);
    DDBToDIB(bitmap, m_palette);
  }
}

void CBitmap::CopyDIBSection(HBITMAP bitmap) {
  DIBSECTION section{};
  if (GetObjectA(bitmap, sizeof section, &section) != sizeof section) {
    DropBlock();  // a failed copy leaves no block behind, not the old one
    Fail("Invalid DIB section. File %s, Line %d.\r\n", "Invalid DIB section.", __LINE__);
  }
  const BITMAPINFOHEADER& header = section.dsBmih;
  int colorCount = static_cast<int>(header.biClrUsed);
  if (colorCount == 0 && header.biBitCount <= 8) colorCount = 1 << header.biBitCount;
  if ((header.biClrUsed != 0 || header.biBitCount > 8) && header.biCompression != BI_RGB) {
    DDBToDIB(bitmap, nullptr);
    return;
  }
  const DWORD rowBytes = DibRowBytes(header.biWidth, header.biBitCount);
  const LONG height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
  const bool inPlace = m_sectionPixels == SectionPixels::kInPlace && header.biHeight > 0;
  const size_t size =
      kHeaderSize + size_t(colorCount) * sizeof(RGBQUAD) + (inPlace ? 0 : size_t(rowBytes) * height);
  DropBlock();
  m_dib = static_cast<BYTE*>(platform::AllocatePageMemory(size));
  if (m_dib == nullptr)
    Fail("Error while allocating memory for DIB section. File %s, Line %d.\r\n",
         "Error while allocating memory for DIB section.", __LINE__);
  std::memcpy(m_dib, &header, kHeaderSize);
  m_bits = m_dib + kHeaderSize + size_t(colorCount) * sizeof(RGBQUAD);
  if (colorCount >= 1 && header.biCompression != BI_BITFIELDS) {
    auto* table = reinterpret_cast<RGBQUAD*>(m_dib + kHeaderSize);
    std::memset(table, 0, size_t(colorCount) * sizeof(RGBQUAD));
    ReadColorTable(bitmap, table, static_cast<UINT>(colorCount));
    m_whiteIndex = GetWhiteIndex(table, colorCount);
    m_blackIndex = GetBlackIndex(table, colorCount);
  }
  if (inPlace) {
    m_bits = static_cast<BYTE*>(section.dsBm.bmBits);
  } else if (header.biHeight < 0) {
    // The copy is bottom-up whatever order the section keeps, as the
    // printing of its rows expects.
    reinterpret_cast<BITMAPINFOHEADER*>(m_dib)->biHeight = height;
    const auto* from = static_cast<const BYTE*>(section.dsBm.bmBits);
    for (LONG row = 0; row < height; ++row)
      std::memcpy(m_bits + size_t(height - 1 - row) * rowBytes, from + size_t(row) * rowBytes, rowBytes);
  } else {
    std::memcpy(m_bits, section.dsBm.bmBits, size_t(rowBytes) * height);
  }
}

void CBitmap::DDBToDIB(HBITMAP bitmap, HPALETTE palette) {
  BITMAP record{};
  if (GetObjectA(bitmap, sizeof record, &record) != sizeof record) {
    DropBlock();
    Fail("Invalid Bitmap. File %s, Line %d.\r\n", "Invalid Bitmap.", __LINE__);
  }
  const DWORD rowBytes = DibRowBytes(record.bmWidth, 24);
  const size_t size = kHeaderSize + size_t(rowBytes) * record.bmHeight;
  DropBlock();
  m_dib = static_cast<BYTE*>(platform::AllocatePageMemory(size));
  if (m_dib == nullptr)
    Fail("Error while allocating memory for DDB. File %s, Line %d.\r\n", "Error while allocating memory for DBB.",
         __LINE__);
  std::memset(m_dib, 0, size);
  auto* header = reinterpret_cast<BITMAPINFOHEADER*>(m_dib);
  header->biSize = kHeaderSize;
  header->biWidth = record.bmWidth;
  header->biHeight = record.bmHeight;
  header->biPlanes = 1;
  header->biBitCount = 24;
  header->biCompression = BI_RGB;
  m_bits = m_dib + kHeaderSize;

  HDC screen = GetDC(nullptr);
  HPALETTE previous = palette ? SelectPalette(screen, palette, FALSE) : nullptr;
  if (palette) RealizePalette(screen);
  int lines = GetDIBits(screen, bitmap, 0, static_cast<UINT>(record.bmHeight), m_bits,
                        reinterpret_cast<BITMAPINFO*>(m_dib), DIB_RGB_COLORS);
  if (palette) SelectPalette(screen, previous, FALSE);
  ReleaseDC(nullptr, screen);
  if (lines == 0) {
    DropBlock();
    Fail("Error while getting DDB bits. File %s, Line %d\r\n", "Error while getting DDB bits.", __LINE__);
  }
}

double CBitmap::Brightness(const RGBQUAD& c) { return (double(c.rgbRed) + c.rgbGreen + c.rgbBlue) / 3.0; }

int CBitmap::GetWhiteIndex(const RGBQUAD* colors, int count) {
  if (colors == nullptr) return -1;
  int index = -1;
  double best = 0.0;
  for (int i = 0; i < count; ++i) {
    double b = Brightness(colors[i]);
    if (b > best) {
      best = b;
      index = i;
    }
  }
  return index;
}

int CBitmap::GetBlackIndex(const RGBQUAD* colors, int count) {
  if (colors == nullptr) return -1;
  int index = -1;
  double best = 256.0;
  for (int i = 0; i < count; ++i) {
    double b = Brightness(colors[i]);
    if (b < best) {
      best = b;
      index = i;
    }
  }
  return index;
}

RGBQUAD* CBitmap::GetDIBColorTable(HBITMAP bitmap, int& count) {
  count = 0;
  DIBSECTION section{};
  if (bitmap == nullptr || GetObjectA(bitmap, sizeof section, &section) != sizeof section) return nullptr;
  const BITMAPINFOHEADER& header = section.dsBmih;
  if (header.biBitCount > 8 || header.biCompression == BI_BITFIELDS) return nullptr;
  int entries = header.biClrUsed != 0 ? static_cast<int>(header.biClrUsed) : 1 << header.biBitCount;
  if (entries > 256) entries = 256;
  auto table = std::make_unique<RGBQUAD[]>(entries);
  ReadColorTable(bitmap, table.get(), static_cast<UINT>(entries));
  count = entries;
  return table.release();
}

HPALETTE CBitmap::CreatePaletteFromColorTable(HBITMAP bitmap) {
  RGBQUAD colors[256];
  UINT read = ReadColorTable(bitmap, colors, 256);
  if (read == 0) return nullptr;
  std::vector<BYTE> block(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * read);
  auto* palette = reinterpret_cast<LOGPALETTE*>(block.data());
  palette->palVersion = 0x300;
  palette->palNumEntries = static_cast<WORD>(read);
  for (UINT i = 0; i < read; ++i)
    palette->palPalEntry[i] = {colors[i].rgbRed, colors[i].rgbGreen, colors[i].rgbBlue, 0};
  return CreatePalette(palette);
}
