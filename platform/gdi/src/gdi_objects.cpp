/*
 * Keeps every GDI object in one process-wide table of live objects, so that each handle call first
 * checks membership before it casts or touches memory. Objects enter the table only through
 * Register, which takes them from a unique_ptr, and leave it in DeleteObject, which removes them
 * before deleting. Bitmaps own page memory sized from their DIB format, and fonts carry a
 * LOGFONTA. The stock fonts and the stock bitmap are built once, marked stock, and are never
 * deleted, since DeleteObject reports success for them without freeing anything.
 */
#include "gdi_objects.h"

#include "live_set.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

namespace win {

GdiObject::~GdiObject() = default;

namespace gdi {
namespace {

platform::LiveSet<GdiObject>& Table() {
  static auto* table = new platform::LiveSet<GdiObject>;  // never destroyed: objects may be freed at exit
  return *table;
}

}  // namespace

void RegisterObject(GdiObject* object) { Table().Add(object); }
bool UnregisterObject(GdiObject* object) { return Table().Remove(object); }
bool IsLive(const GdiObject* object) { return Table().Contains(object); }

BitmapObject* NewBitmap(const platform::dib::Format& format, bool dibSection, bool zeroed) {
  auto bitmap = std::make_unique<BitmapObject>();
  bitmap->format = format;
  bitmap->header = platform::dib::HeaderOf(format);
  bitmap->dibSection = dibSection;
  // The buffer holds stride × height bytes; if it cannot be had, bad_alloc leaves the function and
  // the unique_ptr frees the half-built object, so nothing is registered.
  auto* pixels = static_cast<BYTE*>(platform::AllocatePageMemory(format.ImageBytes()));
  if (pixels == nullptr) throw std::bad_alloc();
  bitmap->pixels.reset(pixels);
  if (zeroed) std::memset(pixels, 0, format.ImageBytes());
  return Register(std::move(bitmap));
}

FontObject* StockFont(int which) {
  static FontObject* fonts[3] = {};
  static std::once_flag once;
  // call_once makes concurrent first callers build the three fonts exactly once; later calls only
  // pick from the array.
  std::call_once(once, [] {
    // ANSI_VAR_FONT, SYSTEM_FONT, DEFAULT_GUI_FONT: one sans-serif face each.
    const LONG heights[3] = {-12, 16, -11};
    for (int i = 0; i < 3; ++i) {
      auto font = std::make_unique<FontObject>();
      // A negative height asks for that character height and a positive one for that cell height,
      // so SYSTEM_FONT is 16 units tall including internal leading.
      font->logFont.lfHeight = heights[i];
      font->logFont.lfWeight = i == 1 ? FW_BOLD : FW_NORMAL;
      std::strcpy(font->logFont.lfFaceName, "Arial");
      font->stock = true;
      fonts[i] = Register(std::move(font));
    }
  });
  switch (which) {
    case ANSI_VAR_FONT: return fonts[0];
    case SYSTEM_FONT: return fonts[1];
    case DEFAULT_GUI_FONT: return fonts[2];
    default: return nullptr;
  }
}

BitmapObject* StockBitmap() {
  static BitmapObject* bitmap = [] {
    BITMAPINFOHEADER h{sizeof(BITMAPINFOHEADER), 1, 1, 1, 1, BI_RGB, 0, 0, 0, 0, 0};
    platform::dib::Format f = platform::dib::DescribeDib(h, nullptr);
    // Sets a top-down order and a 2-byte row for the single pixel, with the black-and-white table
    // from DefaultColors.
    f.topDown = true;
    f.stride = 2;
    f.colors = platform::dib::DefaultColors(1);
    BitmapObject* b = NewBitmap(f, false);
    b->stock = true;
    return b;
  }();
  return bitmap;
}

}  // namespace gdi

HGDIOBJ GetStockObject(int which) {
  FontObject* font = gdi::StockFont(which);
  if (font == nullptr) SetLastError(ERROR_INVALID_PARAMETER);
  return font;
}

BOOL DeleteObject(HGDIOBJ object) {
  if (!gdi::IsLive(object)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (auto* font = dynamic_cast<FontObject*>(object)) {
    // Stock objects report success but stay registered, and a selected object is refused without
    // touching the last error.
    if (font->stock) return TRUE;
    if (font->selections > 0) return FALSE;
  } else if (auto* bitmap = dynamic_cast<BitmapObject*>(object)) {
    if (bitmap->stock) return TRUE;
    if (bitmap->selections > 0) return FALSE;
  } else if (auto* palette = dynamic_cast<PaletteObject*>(object)) {
    if (palette->selections > 0) return FALSE;
  }
  // Remove reports false when the object already left the table, so only one caller goes on to
  // delete it.
  if (!gdi::UnregisterObject(object)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  delete object;
  return TRUE;
}

DWORD GetObjectType(HGDIOBJ object) {
  if (!gdi::IsLive(object)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  if (dynamic_cast<BitmapObject*>(object)) return OBJ_BITMAP;
  if (dynamic_cast<FontObject*>(object)) return OBJ_FONT;
  if (dynamic_cast<PaletteObject*>(object)) return OBJ_PAL;
  return 0;
}

namespace {

int CopyOut(const void* data, int size, int bufferSize, LPVOID buffer) {
  // With no buffer the caller learns the full size; otherwise at most bufferSize bytes go out,
  // e.g. size 24 with bufferSize 10 copies 10 and returns 10, and bufferSize 0 copies nothing.
  if (buffer == nullptr) return size;
  int n = std::min(size, bufferSize);
  if (n <= 0) return 0;
  std::memcpy(buffer, data, static_cast<std::size_t>(n));
  return n;
}

}  // namespace

int GetObjectA(HGDIOBJ object, int size, LPVOID buffer) {
  if (!gdi::IsLive(object)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  if (auto* bitmap = dynamic_cast<BitmapObject*>(object)) {
    DIBSECTION ds{};
    const auto& f = bitmap->format;
    ds.dsBm.bmType = 0;
    ds.dsBm.bmWidth = f.width;
    ds.dsBm.bmHeight = f.height;
    ds.dsBm.bmWidthBytes = static_cast<LONG>(f.stride);
    ds.dsBm.bmPlanes = 1;
    ds.dsBm.bmBitsPixel = f.bitCount;
    ds.dsBm.bmBits = bitmap->dibSection ? bitmap->pixels.get() : nullptr;
    // A DIB section gives a whole DIBSECTION only when the buffer is null or holds it all; a
    // smaller buffer, or any other bitmap, gets just the BITMAP part.
    if (!bitmap->dibSection || (buffer != nullptr && size < static_cast<int>(sizeof(DIBSECTION))))
      return CopyOut(&ds.dsBm, sizeof(BITMAP), size, buffer);
    ds.dsBmih = bitmap->header;
    std::memcpy(ds.dsBitfields, f.masks, sizeof(ds.dsBitfields));
    return CopyOut(&ds, sizeof(DIBSECTION), size, buffer);
  }
  if (auto* font = dynamic_cast<FontObject*>(object)) return CopyOut(&font->logFont, sizeof(LOGFONTA), size, buffer);
  if (auto* palette = dynamic_cast<PaletteObject*>(object)) {
    // A palette reports only its entry count, as a WORD.
    WORD count = static_cast<WORD>(palette->entries.size());
    return CopyOut(&count, sizeof(WORD), size, buffer);
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return 0;
}

HPALETTE CreatePalette(const LOGPALETTE* palette) {
  if (palette == nullptr || palette->palVersion != 0x300 || palette->palNumEntries == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto object = std::make_unique<PaletteObject>();
  object->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
  return gdi::Register(std::move(object));
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT entries, PALETTEENTRY* out) {
  auto* p = gdi::As<PaletteObject>(palette);
  if (p == nullptr) return 0;
  if (out == nullptr) return static_cast<UINT>(p->entries.size());
  if (start >= p->entries.size()) return 0;
  // Copies what remains from start, e.g. 16 entries with start 10 and 20 asked for gives 6.
  UINT n = std::min<UINT>(entries, static_cast<UINT>(p->entries.size()) - start);
  std::memcpy(out, p->entries.data() + start, n * sizeof(PALETTEENTRY));
  return n;
}

}  // namespace win
