// The GDI objects behind HBITMAP, HFONT and HPALETTE, and the table of live
// objects that every call checks a handle against, so that a stale or
// foreign handle gives ERROR_INVALID_HANDLE instead of a crash.
#pragma once
#include <atomic>
#include <memory>

#include "gdi_dib.h"
#include "platform/errors.h"
#include "platform/gdi_bitmap.h"
#include "platform/gdi_text.h"
#include "platform/page_memory.h"

namespace win {

struct BitmapObject : GdiBitmap {
  platform::dib::Format format;
  BITMAPINFOHEADER header{};  // as created: what GetObject reports as dsBmih
  bool dibSection = false;
  bool stock = false;  // the 1 x 1 bitmap a memory DC starts with
  std::unique_ptr<BYTE[], platform::PageMemoryDeleter> pixels;
  // DCs that have it selected; counted atomically, as DCs of different
  // threads share the stock objects.
  std::atomic<int> selections{0};

  BYTE* MemoryRow(LONG memoryRow) { return pixels.get() + static_cast<std::size_t>(memoryRow) * format.stride; }
  BYTE* ImageRow(LONG y) { return MemoryRow(format.MemoryRow(y)); }
};

struct FontObject : GdiFont {
  LOGFONTA logFont{};
  bool stock = false;
  std::atomic<int> selections{0};
};

struct PaletteObject : GdiPalette {
  std::vector<PALETTEENTRY> entries;
  std::atomic<int> selections{0};
};

namespace gdi {

// Takes ownership and enters the object in the table of live objects.
template <class T>
T* Register(std::unique_ptr<T> object);
void RegisterObject(GdiObject* object);
// Leaves the table; false when the handle was not live.
bool UnregisterObject(GdiObject* object);
bool IsLive(const GdiObject* object);

// The live object of the wanted kind behind a handle, else null with
// ERROR_INVALID_HANDLE.
template <class T>
T* As(HGDIOBJ handle) {
  T* object = IsLive(handle) ? dynamic_cast<T*>(handle) : nullptr;
  if (object == nullptr) SetLastError(ERROR_INVALID_HANDLE);
  return object;
}

template <class T>
T* Register(std::unique_ptr<T> object) {
  RegisterObject(object.get());
  return object.release();
}

// A bitmap with zeroed pixels in `format` (DibError when too large). A caller
// that fills every pixel at once may skip the zeroing (`zeroed` false).
BitmapObject* NewBitmap(const platform::dib::Format& format, bool dibSection, bool zeroed = true);

// The stock font of GetStockObject (null for other values).
FontObject* StockFont(int which);
// The 1 x 1 monochrome bitmap a memory DC starts with.
BitmapObject* StockBitmap();

}  // namespace gdi
}  // namespace win
