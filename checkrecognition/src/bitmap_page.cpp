/*
 * Gives a PageView of a bitmap handle: Wrap points the view straight at the bits of an
 * uncompressed 8-, 24- or 32-bit DIB section, reading an 8-bit colour table into a grey lookup,
 * and otherwise has GetDIBits copy the pixels into copy_ as top-down 32-bit rows, which the view
 * then points into.
 */
#include "bitmap_page.h"

#include <cstdlib>

#include "platform/gdi_bitmap.h"
#include "platform/gdi_dc.h"

namespace mirle {
namespace {

// A bitmap info header with room for a full colour table.
struct InfoWithColors {
  win::BITMAPINFOHEADER header;
  // Room for a full colour table after the header, so Info can pass the whole struct as a
  // BITMAPINFO.
  win::RGBQUAD colors[256];
  win::BITMAPINFO* Info() { return reinterpret_cast<win::BITMAPINFO*>(this); }
};

// GetDIBits wants a device context; the screen's serves.
class ScreenDc {
 public:
  ScreenDc() : dc_(win::GetDC(nullptr)) {}
  ~ScreenDc() {
    if (dc_ != nullptr) win::ReleaseDC(nullptr, dc_);
  }
  ScreenDc(const ScreenDc&) = delete;
  ScreenDc& operator=(const ScreenDc&) = delete;
  win::HDC Get() const { return dc_; }

 private:
  win::HDC dc_;
};

bool ReadableInPlace(const win::DIBSECTION& ds, int size) {
  // GetObject fills a whole DIBSECTION only for a DIB section; anything smaller, or no pixel
  // pointer, is copied instead.
  if (size != int(sizeof(win::DIBSECTION)) || ds.dsBm.bmBits == nullptr) return false;
  switch (ds.dsBm.bmBitsPixel) {
    case 8:
    case 24: return ds.dsBmih.biCompression == win::BI_RGB;
    case 32:
      return ds.dsBmih.biCompression == win::BI_RGB ||
             (ds.dsBmih.biCompression == win::BI_BITFIELDS && ds.dsBitfields[0] == 0xFF0000 &&
              ds.dsBitfields[1] == 0xFF00 && ds.dsBitfields[2] == 0xFF);
    default: return false;
  }
}

}  // namespace

bool BitmapPage::Wrap(win::HBITMAP bitmap) {
  win::DIBSECTION ds{};
  const int size = win::GetObject(bitmap, sizeof ds, &ds);
  if (size == 0 || ds.dsBm.bmWidth < 0) return false;
  view_ = PageView();
  view_.width = ds.dsBm.bmWidth;
  view_.height = std::abs(ds.dsBm.bmHeight);
  if (!ReadableInPlace(ds, size)) return CopyAs32Bits(bitmap);

  view_.bytesPerPixel = ds.dsBm.bmBitsPixel / 8;
  const std::ptrdiff_t stride = win::DibRowBytes(ds.dsBm.bmWidth, ds.dsBm.bmBitsPixel);
  auto* bits = static_cast<const std::uint8_t*>(ds.dsBm.bmBits);
  const bool topDown = ds.dsBmih.biHeight < 0;
  // A bottom-up DIB stores the lowest row first: with height 3 and stride 100 the top row is at
  // bits + 200 and the stride is -100; height 0 keeps bits.
  view_.topRow = topDown || view_.height == 0 ? bits : bits + (view_.height - 1) * stride;
  view_.rowStride = topDown ? stride : -stride;
  return view_.bytesPerPixel != 1 || ReadColorTable(bitmap, ds.dsBmih);
}

bool BitmapPage::ReadColorTable(win::HBITMAP bitmap, const win::BITMAPINFOHEADER& header) {
  InfoWithColors info{};
  info.header = header;
  info.header.biSize = sizeof(win::BITMAPINFOHEADER);
  ScreenDc dc;
  // Called without bits, GetDIBits fills the header and colour table; failure is tolerated for an
  // empty bitmap.
  if (win::GetDIBits(dc.Get(), bitmap, 0, 0, nullptr, info.Info(), win::DIB_RGB_COLORS) == 0 && view_.height > 0)
    return false;
  // biClrUsed of 0 means a full table; more than 256 is capped.
  const unsigned used = info.header.biClrUsed == 0 || info.header.biClrUsed > 256 ? 256 : info.header.biClrUsed;
  // An index beyond the table reads as black.
  for (unsigned i = 0; i < used; ++i)
    view_.greyOfIndex[i] = Intensity(info.colors[i].rgbRed, info.colors[i].rgbGreen, info.colors[i].rgbBlue);
  return true;
}

bool BitmapPage::CopyAs32Bits(win::HBITMAP bitmap) {
  InfoWithColors info{};
  info.header.biSize = sizeof(win::BITMAPINFOHEADER);
  info.header.biWidth = view_.width;
  info.header.biHeight = -view_.height;  // top-down
  info.header.biPlanes = 1;
  info.header.biBitCount = 32;
  info.header.biCompression = win::BI_RGB;
  view_.bytesPerPixel = 4;
  copy_.assign(std::size_t(view_.width) * 4 * view_.height, 0);
  ScreenDc dc;
  if (view_.height > 0 &&
      win::GetDIBits(dc.Get(), bitmap, 0, view_.height, copy_.data(), info.Info(), win::DIB_RGB_COLORS) != view_.height)
    return false;
  view_.topRow = copy_.data();
  view_.rowStride = std::ptrdiff_t(view_.width) * 4;
  return true;
}

}  // namespace mirle
