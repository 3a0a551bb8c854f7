// GDI value types: colours, points, sizes, rectangles and the handles of GDI
// objects and device contexts.
#pragma once
#include "platform/types.h"

namespace win {

using COLORREF = DWORD;
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

struct POINT {
  LONG x;
  LONG y;
};
struct SIZE {
  LONG cx;
  LONG cy;
};
struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
using LPPOINT = POINT*;
using LPSIZE = SIZE*;
using LPRECT = RECT*;
using LPCRECT = const RECT*;

// Rectangle helpers of user32, with Windows' rules: a rectangle is empty when
// right <= left or bottom <= top.
BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom);
BOOL SetRectEmpty(LPRECT rect);
BOOL IsRectEmpty(LPCRECT rect);
// The intersection; an empty result is set to all zeros and gives FALSE.
BOOL IntersectRect(LPRECT result, LPCRECT a, LPCRECT b);
BOOL EqualRect(LPCRECT a, LPCRECT b);
BOOL OffsetRect(LPRECT rect, int dx, int dy);

// number × numerator / denominator with a 64-bit intermediate, rounded half
// away from zero; -1 when the denominator is 0 (kernel32's MulDiv).
int MulDiv(int number, int numerator, int denominator);

// GDI objects (bitmaps, fonts, palettes): defined inside platform/; callers
// hold and pass handles. Each specific handle converts to HGDIOBJ, as STRICT
// Windows handles convert to void*.
struct GdiObject {
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;
  virtual ~GdiObject();

 protected:
  GdiObject() = default;
};
struct GdiBitmap : GdiObject {};
struct GdiFont : GdiObject {};
struct GdiPalette : GdiObject {};
using HGDIOBJ = GdiObject*;
using HBITMAP = GdiBitmap*;
using HFONT = GdiFont*;
using HPALETTE = GdiPalette*;

// A device context (screen, memory or printer).
struct DeviceContext;
using HDC = DeviceContext*;

constexpr int GDI_ERROR = -1;
inline HGDIOBJ const HGDI_ERROR = reinterpret_cast<HGDIOBJ>(~std::uintptr_t(0));

}  // namespace win
