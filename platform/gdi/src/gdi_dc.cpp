// Screen and memory DCs, the DC table, object selection and the drawing state
// every DC shares.
#include <cstring>

#include "gdi_dc_object.h"
#include "live_set.h"

namespace win {

DeviceContext::DeviceContext(Kind k) : kind(k) {}
DeviceContext::~DeviceContext() = default;

// Only QUERYESCSUPPORT is handled here. It always counts as handled, and the result is 1 only when
// the int read from the input names QUERYESCSUPPORT itself. So every other escape asked about
// reports 0, as does a null input or one shorter than an int.
bool DeviceContext::HandleEscape(int escape, int inputSize, LPCSTR input, LPVOID, int& result) {
  if (escape != QUERYESCSUPPORT) return false;
  result = 0;
  if (inputSize >= static_cast<int>(sizeof(int)) && input != nullptr) {
    int asked;
    // The int is copied out rather than read through a cast because the caller's byte buffer need
    // not be aligned for an int.
    std::memcpy(&asked, input, sizeof(int));
    result = asked == QUERYESCSUPPORT ? 1 : 0;
  }
  return true;
}

namespace gdi {
namespace {

// A function-local static is created on first use, so the table exists at the first registration
// whatever order static initialisation runs in.
platform::LiveSet<DeviceContext>& Dcs() {
  static auto* table = new platform::LiveSet<DeviceContext>;  // never destroyed: DCs may be freed at exit
  return *table;
}

}  // namespace

void RegisterDc(DeviceContext* dc) { Dcs().Add(dc); }
void UnregisterDc(DeviceContext* dc) { Dcs().Remove(dc); }

// An HDC is the DeviceContext pointer itself. Only membership in the table tells a live DC from a
// deleted or foreign pointer, so every entry point calls this before touching the object.
DeviceContext* DcFrom(HDC dc) {
  if (Dcs().Contains(dc)) return dc;
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

}  // namespace gdi

namespace {

// The display every screen and memory DC reports: 96 dpi, true colour.
int ScreenCaps(int index) {
  // HORZSIZE and VERTSIZE turn pixels into millimetres at 96 dpi with integer division: 1920 * 254
  // / 960 gives 508 and 1080 * 254 / 960 gives 285.
  constexpr int kWidth = 1920, kHeight = 1080, kDpi = 96;
  switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return DT_RASDISPLAY;
    case HORZSIZE: return kWidth * 254 / (kDpi * 10);
    case VERTSIZE: return kHeight * 254 / (kDpi * 10);
    case HORZRES: case DESKTOPHORZRES: return kWidth;
    case VERTRES: case DESKTOPVERTRES: return kHeight;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMBRUSHES: case NUMPENS: case NUMCOLORS: return -1;
    case RASTERCAPS:
      return RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    case ASPECTX: case ASPECTY: return 36;
    case ASPECTXY: return 51;
    case LOGPIXELSX: case LOGPIXELSY: return kDpi;
    case COLORRES: return 24;
    case VREFRESH: return 60;
    case BLTALIGNMENT: return 0;
    default: return 0;
  }
}

// Made by GetDC and freed through ReleaseDC or DeleteDC.
struct ScreenDc : DeviceContext {
  ScreenDc() : DeviceContext(Kind::Screen) {}
  int Caps(int index) const override { return ScreenCaps(index); }
  // Nothing is shown anywhere: drawing on the screen succeeds and is lost.
  bool Draw(const platform::dib::Format&, const BYTE*, const Transfer&) override { return true; }
  bool DrawText(int, int, std::string_view) override { return true; }
};

// Draws into the selected bitmap. CreateCompatibleDC selects the stock bitmap and SelectObject
// only ever replaces it with another bitmap, so the pointer is not null while the DC is live.
struct MemoryDc : DeviceContext {
  MemoryDc() : DeviceContext(Kind::Memory) {}
  int Caps(int index) const override { return ScreenCaps(index); }
  bool Draw(const platform::dib::Format& format, const BYTE* bits, const Transfer& transfer) override {
    return gdi::DrawIntoBitmap(*bitmap, format, bits, transfer);
  }
  bool DrawText(int x, int y, std::string_view text) override {
    return gdi::DrawTextIntoBitmap(*this, *bitmap, x, y, text);
  }
};

// Moves a slot to a new object and keeps each object's selections count in step: the old object
// loses one and the new one gains one. Reselecting the same object leaves its count unchanged, and
// a null on either side is skipped.
template <class T>
void Select(T*& slot, T* object) {
  if (slot != nullptr) --slot->selections;
  slot = object;
  if (slot != nullptr) ++slot->selections;
}

}  // namespace

// Only a null window is accepted. Each call makes a new DC holding the stock system font, and the
// caller must hand it back to ReleaseDC or DeleteDC.
HDC GetDC(HWND window) {
  if (window != nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  auto* dc = new ScreenDc;
  Select(dc->font, gdi::StockFont(SYSTEM_FONT));
  gdi::RegisterDc(dc);
  return dc;
}

int ReleaseDC(HWND, HDC dc) {
  DeviceContext* d = gdi::DcFrom(dc);
  // Memory DCs are refused, so ReleaseDC frees only what GetDC made. On success DeleteDC's TRUE
  // passes through as 1.
  if (d == nullptr || d->kind != DeviceContext::Kind::Screen) return 0;
  return DeleteDC(dc);
}

HDC CreateCompatibleDC(HDC dc) {
  // A null dc is allowed. A non-null one must be live, but nothing is taken from it.
  if (dc != nullptr && gdi::DcFrom(dc) == nullptr) return nullptr;
  auto* memory = new MemoryDc;
  // The stock font and stock bitmap are selected so that a new memory DC always has a drawing
  // target.
  Select(memory->font, gdi::StockFont(SYSTEM_FONT));
  Select(memory->bitmap, gdi::StockBitmap());
  gdi::RegisterDc(memory);
  return memory;
}

BOOL DeleteDC(HDC dc) {
  DeviceContext* d = gdi::DcFrom(dc);
  if (d == nullptr) return FALSE;
  // Unregistering first makes the handle invalid for every later call. The three deselections then
  // drop the counts, which is what lets a bitmap be selected into another DC afterwards.
  gdi::UnregisterDc(d);
  Select(d->font, static_cast<FontObject*>(nullptr));
  Select(d->bitmap, static_cast<BitmapObject*>(nullptr));
  Select(d->palette, static_cast<PaletteObject*>(nullptr));
  delete d;
  return TRUE;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  DeviceContext* d = gdi::DcFrom(dc);
  if (d == nullptr) return nullptr;
  if (!gdi::IsLive(object)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (auto* font = dynamic_cast<FontObject*>(object)) {
    FontObject* old = d->font;
    Select(d->font, font);
    return old;
  }
  if (auto* bitmap = dynamic_cast<BitmapObject*>(object)) {
    // Only a memory DC holds a bitmap, and a bitmap lives in one DC at a time.
    if (d->kind != DeviceContext::Kind::Memory || (bitmap->selections > 0 && !bitmap->stock && d->bitmap != bitmap)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return HGDI_ERROR;
    }
    BitmapObject* old = d->bitmap;
    Select(d->bitmap, bitmap);
    return old;
  }
  SetLastError(ERROR_INVALID_PARAMETER);  // palettes go through SelectPalette
  return nullptr;
}

// Reports the current object without touching counts. The palette slot reads null until
// SelectPalette sets it.
HGDIOBJ GetCurrentObject(HDC dc, UINT type) {
  DeviceContext* d = gdi::DcFrom(dc);
  if (d == nullptr) return nullptr;
  switch (type) {
    case OBJ_FONT: return d->font;
    case OBJ_BITMAP: return d->bitmap;
    case OBJ_PAL: return d->palette;
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
  }
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL) {
  DeviceContext* d = gdi::DcFrom(dc);
  if (d == nullptr) return nullptr;
  // A null handle clears the slot. A non-null handle that is not a palette returns null and leaves
  // the slot as it was. The realise flag is ignored.
  auto* p = palette == nullptr ? nullptr : gdi::As<PaletteObject>(palette);
  if (palette != nullptr && p == nullptr) return nullptr;
  PaletteObject* old = d->palette;
  Select(d->palette, p);
  return old;
}

// Every DC is true colour: there is nothing to map.
UINT RealizePalette(HDC dc) { return gdi::DcFrom(dc) == nullptr ? static_cast<UINT>(GDI_ERROR) : 0; }

int GetDeviceCaps(HDC dc, int index) {
  DeviceContext* d = gdi::DcFrom(dc);
  return d == nullptr ? 0 : d->Caps(index);
}

int Escape(HDC dc, int escape, int inputSize, LPCSTR input, LPVOID output) {
  DeviceContext* d = gdi::DcFrom(dc);
  // SP_ERROR comes only from a dead DC. An escape the device does not handle yields 0, the same
  // value an unsupported QUERYESCSUPPORT answer gives.
  if (d == nullptr) return SP_ERROR;
  int result = 0;
  if (d->HandleEscape(escape, inputSize, input, output, result)) return result;
  return 0;  // not implemented by this device
}

namespace {

// A DC's drawing state: the new value in, the old one out (`failure` for a
// bad DC or value).
template <class T>
T Exchange(HDC dc, T DeviceContext::*field, T value, T failure, bool valid = true) {
  // The DC is checked before the value. A dead DC therefore reports ERROR_INVALID_HANDLE from
  // DcFrom, and a bad value on a live DC reports ERROR_INVALID_PARAMETER; in both cases the field
  // is left untouched.
  DeviceContext* d = gdi::DcFrom(dc);
  if (d == nullptr) return failure;
  if (!valid) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return failure;
  }
  T old = d->*field;
  d->*field = value;
  return old;
}

template <class T>
T Read(HDC dc, T DeviceContext::*field, T failure) {
  DeviceContext* d = gdi::DcFrom(dc);
  return d == nullptr ? failure : d->*field;
}

}  // namespace

int SetStretchBltMode(HDC dc, int mode) {
  // Only values from BLACKONWHITE through HALFTONE are stored; 0 is returned on failure.
  return Exchange(dc, &DeviceContext::stretchMode, mode, 0, mode >= BLACKONWHITE && mode <= HALFTONE);
}
int GetStretchBltMode(HDC dc) { return Read(dc, &DeviceContext::stretchMode, 0); }

COLORREF SetTextColor(HDC dc, COLORREF color) {
  // The top byte is dropped before storing, so 0x01FF0000 is kept as 0x00FF0000 and what
  // GetTextColor reads back has a zero top byte.
  return Exchange(dc, &DeviceContext::textColor, color & 0x00FFFFFF, CLR_INVALID);
}
COLORREF GetTextColor(HDC dc) { return Read(dc, &DeviceContext::textColor, CLR_INVALID); }

COLORREF SetBkColor(HDC dc, COLORREF color) {
  return Exchange(dc, &DeviceContext::bkColor, color & 0x00FFFFFF, CLR_INVALID);
}
COLORREF GetBkColor(HDC dc) { return Read(dc, &DeviceContext::bkColor, CLR_INVALID); }

int SetBkMode(HDC dc, int mode) {
  // Only TRANSPARENT and OPAQUE are accepted.
  return Exchange(dc, &DeviceContext::bkMode, mode, 0, mode == TRANSPARENT || mode == OPAQUE);
}
int GetBkMode(HDC dc) { return Read(dc, &DeviceContext::bkMode, 0); }

UINT SetTextAlign(HDC dc, UINT align) {
  // Any alignment value is stored without a check.
  return Exchange(dc, &DeviceContext::textAlign, align, static_cast<UINT>(GDI_ERROR));
}
UINT GetTextAlign(HDC dc) { return Read(dc, &DeviceContext::textAlign, static_cast<UINT>(GDI_ERROR)); }

}  // namespace win
