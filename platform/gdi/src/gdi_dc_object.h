// The device context behind an HDC: its drawing state and what each kind of
// DC (screen, memory, printer) does with a bitmap transfer, text and escapes.
#pragma once
#include <string_view>

#include "gdi_objects.h"
#include "gdi_text_engine.h"
#include "platform/gdi_dc.h"
#include "platform/gdi_text.h"

namespace win {

// A bitmap transfer after the caller's coordinates are sorted out: a source
// rectangle in image pixels counted from the top-left (positive sizes), a
// destination rectangle in device pixels (positive sizes) and the mirroring.
struct Transfer {
  LONG srcX, srcY, srcWidth, srcHeight;
  LONG destX, destY, destWidth, destHeight;
  bool flipX, flipY;
};

struct DeviceContext {
  enum class Kind { Screen, Memory, Printer };
  explicit DeviceContext(Kind k);
  DeviceContext(const DeviceContext&) = delete;
  DeviceContext& operator=(const DeviceContext&) = delete;
  virtual ~DeviceContext();

  const Kind kind;
  int stretchMode = BLACKONWHITE;
  COLORREF textColor = RGB(0, 0, 0);
  COLORREF bkColor = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  UINT textAlign = TA_LEFT | TA_TOP;
  FontObject* font = nullptr;
  PaletteObject* palette = nullptr;
  BitmapObject* bitmap = nullptr;  // memory DCs only

  virtual int Caps(int index) const = 0;
  // Draws the transfer's source pixels of a DIB; false with the last error set.
  virtual bool Draw(const platform::dib::Format& format, const BYTE* bits, const Transfer& transfer) = 0;
  // Draws 8-bit text at (x, y) with the DC's font, colours and alignment.
  virtual bool DrawText(int x, int y, std::string_view text) = 0;
  // An escape this kind of DC knows: true with `result` set; false when unknown.
  virtual bool HandleEscape(int escape, int inputSize, LPCSTR input, LPVOID output, int& result);
};

namespace gdi {

void RegisterDc(DeviceContext* dc);
void UnregisterDc(DeviceContext* dc);
// The live DC behind a handle, else null with ERROR_INVALID_HANDLE.
DeviceContext* DcFrom(HDC dc);

// Draws into a bitmap by nearest-pixel sampling (memory DCs).
bool DrawIntoBitmap(BitmapObject& target, const platform::dib::Format& format, const BYTE* bits,
                    const Transfer& transfer);
// The DC's font (else the stock system font).
const LOGFONTA& FontOf(const DeviceContext& dc);
// What the text library needs of the DC to draw text at (x, y).
TextRequest TextRequestOf(const DeviceContext& dc, int x, int y, std::string_view text);
// Draws text into a bitmap with the DC's font and colours (memory DCs).
bool DrawTextIntoBitmap(const DeviceContext& dc, BitmapObject& target, int x, int y, std::string_view text);

}  // namespace gdi
}  // namespace win
