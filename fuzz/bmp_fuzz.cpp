// The BMP reader: headers of a stream prefix, whole files in memory, and the
// DIB section made from them (its pixels converted once, to touch them all).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gdi.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    platform::ParseBmpHeader(data, size);
  } catch (const platform::BmpError&) {
  }
  win::HBITMAP bitmap = nullptr;
  try {
    bitmap = platform::CreateDIBSectionFromBmp(data, size);
  } catch (const platform::BmpError&) {
    return 0;
  }
  win::BITMAP bm{};
  win::GetObjectA(bitmap, sizeof(bm), &bm);
  // Small pictures only: converting a huge one says nothing more.
  if (static_cast<long long>(bm.bmWidth) * bm.bmHeight <= 1 << 20) {
    win::HDC screen = win::GetDC(nullptr);
    win::BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(win::BITMAPINFOHEADER);
    info.bmiHeader.biWidth = bm.bmWidth;
    info.bmiHeader.biHeight = bm.bmHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(win::DibRowBytes(bm.bmWidth, 24)) * bm.bmHeight);
    win::GetDIBits(screen, bitmap, 0, static_cast<win::UINT>(bm.bmHeight), rows.data(), &info, win::DIB_RGB_COLORS);
    win::ReleaseDC(nullptr, screen);
    platform::EncodeBitmap(bitmap);
  }
  win::DeleteObject(bitmap);
  return 0;
}
