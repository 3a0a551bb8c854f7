// Helpers of the gdi and spooler tests: DIB sections and DEVMODEs in a few
// lines.
#pragma once
#include <cstring>

#include "platform/gdi.h"

namespace gdi_test {

// BITMAPINFO with room for 256 colours or the three masks.
struct Info {
  win::BITMAPINFOHEADER header{};
  win::RGBQUAD colors[256]{};
  win::BITMAPINFO* get() { return reinterpret_cast<win::BITMAPINFO*>(this); }
};

inline Info MakeInfo(int width, int height, int bitCount, win::DWORD compression = win::BI_RGB) {
  Info info;
  info.header.biSize = sizeof(win::BITMAPINFOHEADER);
  info.header.biWidth = width;
  info.header.biHeight = height;
  info.header.biPlanes = 1;
  info.header.biBitCount = static_cast<win::WORD>(bitCount);
  info.header.biCompression = compression;
  return info;
}

// A grey ramp in the colour table: entry i is (i, i, i) scaled to the depth.
inline void GreyTable(Info& info) {
  int n = 1 << info.header.biBitCount;
  for (int i = 0; i < n; ++i) {
    auto v = static_cast<win::BYTE>(i * 255 / (n - 1));
    info.colors[i] = win::RGBQUAD{v, v, v, 0};
  }
}

inline void SetMasks(Info& info, win::DWORD red, win::DWORD green, win::DWORD blue) {
  win::DWORD masks[3] = {red, green, blue};
  std::memcpy(info.colors, masks, sizeof(masks));
}

// Settings that name `fields`; every value 0 until set.
inline win::DEVMODEA DevMode(win::DWORD fields) {
  win::DEVMODEA dm{};
  dm.dmSize = sizeof(win::DEVMODEA);
  dm.dmFields = fields;
  return dm;
}

}  // namespace gdi_test
