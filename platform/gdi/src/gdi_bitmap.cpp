// DIB sections, device-dependent bitmaps, GetDIBits/SetDIBits, colour tables
// and LoadImage.
#include <algorithm>
#include <cstring>
#include <new>

#include "gdi_dc_object.h"
#include "platform/gdi_bmp.h"

namespace win {

using platform::dib::DibError;
using platform::dib::Format;

namespace {

// Runs a GDI call body and turns its exceptions into the last error.
template <class T, class F>
T Guarded(T failure, F&& body) {
  // Handlers are tried in order, and std::bad_alloc derives from std::exception, so it must come
  // before the last handler or memory failures would report ERROR_GEN_FAILURE. Exceptions of any
  // other kind leave this function uncaught.
  try {
    return body();
  } catch (const DibError&) {
    SetLastError(ERROR_INVALID_PARAMETER);
  } catch (const platform::BmpError&) {
    SetLastError(ERROR_INVALID_DATA);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  } catch (const std::exception&) {
    SetLastError(ERROR_GEN_FAILURE);
  }
  return failure;
}

// A device-dependent bitmap: top-down rows padded to 16 bits.
Format DdbFormat(int width, int height, UINT bitCount) {
  // A DibError thrown here reaches Guarded, which turns it into ERROR_INVALID_PARAMETER.
  if (width <= 0 || height <= 0) throw DibError("a bitmap needs a positive width and height");
  // A positive-height header is described only to get DescribeDib's fields; the lines after it
  // replace the row order, stride and colours.
  BITMAPINFOHEADER h{sizeof(BITMAPINFOHEADER), width, height, 1, static_cast<WORD>(bitCount), BI_RGB, 0, 0, 0, 0, 0};
  Format f = platform::dib::DescribeDib(h, nullptr);
  f.topDown = true;
  // Row bytes are width × bitCount bits rounded up to 16 bits, computed in 64 bits so wide bitmaps
  // do not overflow. Example: width 3 at 24 bits is 72 bits, (72 + 15) / 16 × 2 = 10 bytes.
  f.stride = static_cast<DWORD>((static_cast<unsigned long long>(width) * bitCount + 15) / 16 * 2);
  f.colors = platform::dib::DefaultColors(static_cast<WORD>(bitCount));
  return f;
}

// The format GetDIBits writes: the caller's header; for up to 8 bits the
// bitmap's own colours when the depth matches, else the default ones.
Format TargetFormat(const BitmapObject& bitmap, const BITMAPINFO* info) {
  // The caller's header decides the depth, size and row order of what GetDIBits writes. The bitmap
  // decides only the colours, and only for indexed targets.
  Format f = platform::dib::DescribeInfo(info);
  if (f.Indexed())
    f.colors = f.bitCount == bitmap.format.bitCount ? bitmap.format.colors : platform::dib::DefaultColors(f.bitCount);
  return f;
}

// The table is written straight after the caller's header at offset biSize, so the caller's
// BITMAPINFO needs room for every entry of the format. Formats that are not indexed leave the
// table and biClrUsed untouched.
void WriteColors(const Format& f, LPBITMAPINFO info) {
  if (!f.Indexed()) return;
  std::memcpy(reinterpret_cast<BYTE*>(info) + info->bmiHeader.biSize, f.colors.data(),
              f.colors.size() * sizeof(RGBQUAD));
  info->bmiHeader.biClrUsed = static_cast<DWORD>(f.colors.size());
}

// Only an indexed DIB section that is selected into a valid DC qualifies; anything else gives
// nullptr, and then both colour-table calls return 0.
BitmapObject* SelectedDibSection(HDC dc) {
  DeviceContext* d = gdi::DcFrom(dc);
  if (d == nullptr) return nullptr;
  if (d->bitmap == nullptr || !d->bitmap->dibSection || !d->bitmap->format.Indexed()) return nullptr;
  return d->bitmap;
}

}  // namespace

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD) {
  // Clearing *bits first means that every failure below leaves the caller holding nullptr.
  if (bits != nullptr) *bits = nullptr;
  // The DC is optional, but one that is given must be valid.
  if (dc != nullptr && gdi::DcFrom(dc) == nullptr) return nullptr;
  if (usage != DIB_RGB_COLORS || section != nullptr || info == nullptr) {
    // Palette colours and file-mapping sections give ERROR_NOT_SUPPORTED even when info is also
    // null; any other usage value or a null info gives ERROR_INVALID_PARAMETER.
    SetLastError(usage == DIB_PAL_COLORS || section != nullptr ? ERROR_NOT_SUPPORTED : ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return Guarded<HBITMAP>(nullptr, [&]() -> HBITMAP {
    Format f = platform::dib::DescribeInfo(info);
    BitmapObject* bitmap = gdi::NewBitmap(f, true);
    // The caller's header is kept, with its size normalised and biSizeImage recomputed, because
    // EncodeBitmap writes a DIB section's stored header.
    bitmap->header = info->bmiHeader;
    bitmap->header.biSize = sizeof(BITMAPINFOHEADER);
    bitmap->header.biSizeImage = static_cast<DWORD>(f.ImageBytes());
    if (bits != nullptr) *bits = bitmap->pixels.get();
    return bitmap;
  });
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits) {
  if (planes != 1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return Guarded<HBITMAP>(nullptr, [&]() -> HBITMAP {
    BitmapObject* bitmap = gdi::NewBitmap(DdbFormat(width, height, bitCount), false);
    // The caller's bits are copied as the device-dependent layout: top-down rows padded to 16
    // bits, ImageBytes() in all.
    if (bits != nullptr) std::memcpy(bitmap->pixels.get(), bits, bitmap->format.ImageBytes());
    return bitmap;
  });
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  DeviceContext* d = gdi::DcFrom(dc);
  if (d == nullptr) return nullptr;
  // A memory DC makes bitmaps like the one it holds (at first: monochrome).
  UINT bitCount = d->kind == DeviceContext::Kind::Memory && d->bitmap != nullptr ? d->bitmap->format.bitCount : 32;
  return CreateBitmap(width, height, 1, bitCount, nullptr);
}

int GetDIBits(HDC dc, HBITMAP handle, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info, UINT usage) {
  if (gdi::DcFrom(dc) == nullptr) return 0;
  BitmapObject* bitmap = gdi::As<BitmapObject>(handle);
  if (bitmap == nullptr) return 0;
  if (info == nullptr || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER) || usage != DIB_RGB_COLORS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const Format& source = bitmap->format;
  // Query mode: with no buffer and biBitCount 0, the header is filled with the bitmap's own
  // description, the colour table is left alone, and the height is returned.
  if (bits == nullptr && info->bmiHeader.biBitCount == 0) {
    BITMAPINFOHEADER& h = info->bmiHeader;
    h.biWidth = source.width;
    h.biHeight = source.height;
    h.biPlanes = 1;
    h.biBitCount = source.bitCount;
    h.biCompression = source.compression;
    // The image size uses DibRowBytes instead of the bitmap's stride, which for a device-dependent
    // bitmap is padded only to 16 bits.
    h.biSizeImage = static_cast<DWORD>(DibRowBytes(source.width, source.bitCount) * source.height);
    h.biClrUsed = 0;
    return source.height;
  }
  return Guarded<int>(0, [&]() -> int {
    Format target = TargetFormat(*bitmap, info);
    // The header and colour table are updated even when there is no buffer, and that case then
    // returns the full height.
    info->bmiHeader.biSizeImage = static_cast<DWORD>(target.ImageBytes());
    WriteColors(target, info);
    if (bits == nullptr) return source.height;
    // A start past the last line copies nothing and returns 0 without setting an error.
    if (start >= static_cast<UINT>(source.height)) return 0;
    // The caller's buffer holds as many rows as its own header says.
    const LONG count = static_cast<LONG>(
        std::min({lines, static_cast<UINT>(source.height) - start, static_cast<UINT>(target.height)}));
    platform::dib::RowConverter convert(source, target);
    BYTE* out = static_cast<BYTE*>(bits);
    for (LONG i = 0; i < count; ++i) {
      // Line start + i counted from the bottom of the bitmap.
      const LONG imageRow = source.height - 1 - (static_cast<LONG>(start) + i);
      // A top-down buffer begins with its topmost line, so the lowest copied line (i = 0) goes
      // last. Example: with count 10 it lands at row 9.
      const LONG outRow = target.topDown ? count - 1 - i : i;
      convert.Convert(bitmap->ImageRow(imageRow), out + static_cast<std::size_t>(outRow) * target.stride);
    }
    return count;
  });
}

int SetDIBits(HDC dc, HBITMAP handle, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) {
  // Unlike GetDIBits, a null DC is accepted here.
  if (dc != nullptr && gdi::DcFrom(dc) == nullptr) return 0;
  BitmapObject* bitmap = gdi::As<BitmapObject>(handle);
  if (bitmap == nullptr) return 0;
  if (bits == nullptr || info == nullptr || usage != DIB_RGB_COLORS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return Guarded<int>(0, [&]() -> int {
    Format source = platform::dib::DescribeInfo(info);
    const Format& target = bitmap->format;
    if (start >= static_cast<UINT>(target.height)) return 0;
    const LONG count = static_cast<LONG>(
        std::min<UINT>({lines, static_cast<UINT>(target.height) - start, static_cast<UINT>(source.height)}));
    platform::dib::RowConverter convert(source, target);
    const BYTE* in = static_cast<const BYTE*>(bits);
    for (LONG i = 0; i < count; ++i) {
      const LONG imageRow = target.height - 1 - (static_cast<LONG>(start) + i);
      // A bottom-up source holds line `start` in its first row; a top-down source holds it in row
      // count - 1.
      const LONG inRow = source.topDown ? count - 1 - i : i;
      convert.Convert(in + static_cast<std::size_t>(inRow) * source.stride, bitmap->ImageRow(imageRow));
    }
    return count;
  });
}

UINT GetDIBColorTable(HDC dc, UINT start, UINT entries, RGBQUAD* colors) {
  BitmapObject* bitmap = SelectedDibSection(dc);
  if (bitmap == nullptr || colors == nullptr) return 0;
  const auto& table = bitmap->format.colors;
  if (start >= table.size()) return 0;
  // Example: with a 16-entry table, start 10 and entries 10, n = 6.
  UINT n = std::min<UINT>(entries, static_cast<UINT>(table.size()) - start);
  std::memcpy(colors, table.data() + start, n * sizeof(RGBQUAD));
  return n;
}

UINT SetDIBColorTable(HDC dc, UINT start, UINT entries, const RGBQUAD* colors) {
  BitmapObject* bitmap = SelectedDibSection(dc);
  if (bitmap == nullptr || colors == nullptr) return 0;
  auto& table = bitmap->format.colors;
  if (start >= table.size()) return 0;
  UINT n = std::min<UINT>(entries, static_cast<UINT>(table.size()) - start);
  // The new colours are written into the bitmap's format, so later GetDIBits calls at the same
  // depth return them through TargetFormat.
  std::memcpy(table.data() + start, colors, n * sizeof(RGBQUAD));
  return n;
}

HGDIOBJ LoadImageA(HINSTANCE, LPCSTR name, UINT type, int cx, int cy, UINT flags) {
  // Only a bitmap file loaded at its own size is handled; resources, other image types and scaling
  // are refused.
  if (type != IMAGE_BITMAP || !(flags & LR_LOADFROMFILE) || name == nullptr || cx != 0 || cy != 0) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  return Guarded<HGDIOBJ>(nullptr, [&]() -> HGDIOBJ {
    HBITMAP section;
    try {
      section = platform::LoadBmpFile(name);
    } catch (const platform::BmpError&) {
      // A malformed file is passed on to Guarded, which reports ERROR_INVALID_DATA.
      throw;
    } catch (const std::runtime_error&) {
      return nullptr;  // the file could not be read: LoadBmpFile set the last error
    }
    // With LR_CREATEDIBSECTION the file's DIB section is returned as loaded.
    if (flags & LR_CREATEDIBSECTION) return section;
    // A device-dependent bitmap in the screen's format.
    auto* dib = static_cast<BitmapObject*>(section);
    BitmapObject* ddb = nullptr;
    try {
      // The rows are converted one by one into a 32-bit device-dependent bitmap of the same size.
      ddb = gdi::NewBitmap(DdbFormat(dib->format.width, dib->format.height, 32), false);
      platform::dib::RowConverter convert(dib->format, ddb->format);
      for (LONG y = 0; y < dib->format.height; ++y) convert.Convert(dib->ImageRow(y), ddb->ImageRow(y));
    } catch (...) {
      // The loaded section is deleted before rethrowing so that this failure path does not keep it
      // alive.
      DeleteObject(section);
      throw;
    }
    DeleteObject(section);
    return ddb;
  });
}

}  // namespace win
