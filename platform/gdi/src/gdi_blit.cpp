// Bitmap transfers: StretchDIBits, BitBlt and StretchBlt sort out the
// caller's coordinates into a Transfer; memory DCs sample it into their
// bitmap here, printer DCs paint it into the page.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "gdi_dc_object.h"

namespace win {

using platform::dib::Format;

namespace {

// A source rectangle from the caller's origin and signed sizes, and a
// destination with signed sizes: positive rectangles plus mirroring. The
// sums are taken in 64 bits; a rectangle whose edges do not fit in 32 bits
// (INT_MIN sizes, origins near the limits) transfers nothing.
Transfer MakeTransfer(const Format& f, bool originAtBottom, int xDest, int yDest, int destWidth, int destHeight,
                      int xSrc, int ySrc, int srcWidth, int srcHeight) {
  using Wide = long long;
  auto start = [](Wide origin, Wide size) { return size < 0 ? origin + size : origin; };
  auto magnitude = [](Wide size) { return size < 0 ? -size : size; };
  const Wide destX = start(xDest, destWidth), destY = start(yDest, destHeight);
  const Wide srcX = start(xSrc, srcWidth), low = start(ySrc, srcHeight);  // low: nearer the origin
  const Wide dw = magnitude(destWidth), dh = magnitude(destHeight), sw = magnitude(srcWidth), sh = magnitude(srcHeight);
  // A bottom-up DIB counts ySrc from its lower-left corner.
  const Wide srcY = originAtBottom ? Wide{f.height} - (low + sh) : low;
  Transfer t{};
  auto fits = [](Wide from, Wide size) {
    return from >= INT32_MIN && size <= INT32_MAX && from + size <= INT32_MAX;
  };
  if (!fits(destX, dw) || !fits(destY, dh) || !fits(srcX, sw) || !fits(srcY, sh)) return t;  // all sizes 0
  t.flipX = (srcWidth < 0) != (destWidth < 0);
  t.flipY = (srcHeight < 0) != (destHeight < 0);
  t.destX = static_cast<LONG>(destX);
  t.destY = static_cast<LONG>(destY);
  t.destWidth = static_cast<LONG>(dw);
  t.destHeight = static_cast<LONG>(dh);
  t.srcX = static_cast<LONG>(srcX);
  t.srcY = static_cast<LONG>(srcY);
  t.srcWidth = static_cast<LONG>(sw);
  t.srcHeight = static_cast<LONG>(sh);
  return t;
}

int Stretch(HDC dc, const Format& format, const BYTE* bits, const Transfer& t) {
  DeviceContext* d = gdi::DcFrom(dc);
  if (d == nullptr) return 0;
  if (t.srcWidth == 0 || t.srcHeight == 0 || t.destWidth == 0 || t.destHeight == 0) return 0;
  if (!d->Draw(format, bits, t)) return 0;
  return static_cast<int>(t.srcHeight);
}

}  // namespace

int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
                  int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
  if (gdi::DcFrom(dc) == nullptr) return 0;
  if (bits == nullptr || info == nullptr || usage != DIB_RGB_COLORS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return GDI_ERROR;
  }
  if (rop != SRCCOPY) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return GDI_ERROR;
  }
  Format format;
  try {
    format = platform::dib::DescribeInfo(info);
  } catch (const platform::dib::DibError&) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return GDI_ERROR;
  }
  Transfer t = MakeTransfer(format, !format.topDown, xDest, yDest, destWidth, destHeight, xSrc, ySrc, srcWidth,
                            srcHeight);
  return Stretch(dc, format, static_cast<const BYTE*>(bits), t);
}

BOOL StretchBlt(HDC dest, int xDest, int yDest, int destWidth, int destHeight, HDC source, int xSrc, int ySrc,
                int srcWidth, int srcHeight, DWORD rop) {
  DeviceContext* s = gdi::DcFrom(source);
  if (s == nullptr) return FALSE;
  if (s->kind != DeviceContext::Kind::Memory || rop != SRCCOPY) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  BitmapObject& b = *s->bitmap;
  // Device coordinates count from the top whatever the bitmap's row order.
  Transfer t = MakeTransfer(b.format, false, xDest, yDest, destWidth, destHeight, xSrc, ySrc, srcWidth, srcHeight);
  return Stretch(dest, b.format, b.pixels.get(), t) > 0 ? TRUE : FALSE;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, DWORD rop) {
  return StretchBlt(dest, x, y, width, height, source, xSrc, ySrc, width, height, rop);
}

namespace gdi {

bool DrawIntoBitmap(BitmapObject& target, const Format& format, const BYTE* bits, const Transfer& t) {
  const Format& out = target.format;
  const LONG x0 = std::max<LONG>(t.destX, 0), x1 = std::min<LONG>(t.destX + t.destWidth, out.width);
  const LONG y0 = std::max<LONG>(t.destY, 0), y1 = std::min<LONG>(t.destY + t.destHeight, out.height);
  if (x0 >= x1 || y0 >= y1) return true;
  // Each destination pixel takes the source pixel under its centre.
  auto sample = [](LONG rel, LONG destSize, LONG srcSize, bool flip) {
    if (flip) rel = destSize - 1 - rel;
    return static_cast<LONG>((2LL * rel + 1) * srcSize / (2LL * destSize));
  };
  std::vector<LONG> columns(static_cast<std::size_t>(x1 - x0));
  for (LONG x = x0; x < x1; ++x) columns[x - x0] = t.srcX + sample(x - t.destX, t.destWidth, t.srcWidth, t.flipX);
  std::vector<RGBQUAD> sourceRow(static_cast<std::size_t>(format.width)), line(columns.size());
  std::vector<RGBQUAD> existing(columns.size());
  platform::dib::RowEncoder encoder(out);
  LONG decodedRow = -1;
  for (LONG y = y0; y < y1; ++y) {
    LONG sy = t.srcY + sample(y - t.destY, t.destHeight, t.srcHeight, t.flipY);
    if (sy < 0 || sy >= format.height) continue;
    if (sy != decodedRow) {
      const BYTE* row = format.ImageRow(bits, sy);
      platform::dib::DecodeRow(format, row, 0, format.width, sourceRow.data());
      decodedRow = sy;
    }
    BYTE* outRow = target.ImageRow(y);
    // Pixels whose sample falls outside the source keep what they had.
    platform::dib::DecodeRow(out, outRow, x0, x1 - x0, existing.data());
    for (std::size_t i = 0; i < columns.size(); ++i) {
      LONG sx = columns[i];
      line[i] = sx >= 0 && sx < format.width ? sourceRow[static_cast<std::size_t>(sx)] : existing[i];
    }
    encoder.Encode(line.data(), x0, x1 - x0, outRow);
  }
  return true;
}

}  // namespace gdi
}  // namespace win
