// Fonts, text extents and text output: the Windows calls. The text itself
// is laid out by the text library (gdi_text_engine.h), loaded on first use.
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "gdi_dc_object.h"
#include "gdi_text_engine.h"
#include "platform/gdi_device.h"

namespace win {
namespace gdi {

const LOGFONTA& FontOf(const DeviceContext& dc) {
  // A DC with no font selected measures and draws with the stock system font.
  const FontObject* font = dc.font != nullptr ? dc.font : StockFont(SYSTEM_FONT);
  return font->logFont;
}

TextRequest TextRequestOf(const DeviceContext& dc, int x, int y, std::string_view text) {
  TextRequest request;
  request.font = FontOf(dc);
  request.align = dc.textAlign;
  request.bkMode = dc.bkMode;
  request.bkColor = dc.bkColor;
  request.textColor = dc.textColor;
  request.x = x;
  request.y = y;
  request.text = text;
  return request;
}

// The engine paints into a scratch image that covers only the visible part of the text. That image
// is then blended row by row into the bitmap in the bitmap's own pixel format. Returns false only
// when the text library is missing or memory runs out.
bool DrawTextIntoBitmap(const DeviceContext& dc, BitmapObject& target, int x, int y, std::string_view text) {
  const TextEngine* engine = LoadedTextEngine();
  if (engine == nullptr) return false;
  const TextRequest request = TextRequestOf(dc, x, y, text);
  RECT box = engine->bounds(request);
  RECT whole{0, 0, target.format.width, target.format.height};
  // Clips the text's box to the bitmap; text lying wholly outside the bitmap counts as success
  // with nothing drawn.
  if (!IntersectRect(&box, &box, &whole)) return true;
  const int w = box.right - box.left, h = box.bottom - box.top;
  std::vector<std::uint32_t> painted;
  std::vector<RGBQUAD> line;
  try {
    // Zero-filled because paint expects a zeroed image.
    painted.assign(static_cast<std::size_t>(w) * h, 0);
    line.resize(static_cast<std::size_t>(w));
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  engine->paint(request, box, painted.data());
  platform::dib::RowEncoder encoder(target.format);
  for (int row = 0; row < h; ++row) {
    BYTE* out = target.ImageRow(box.top + row);
    // The row's current pixels are decoded first so the text blends over them; the row is then
    // encoded back in place.
    platform::dib::DecodeRow(target.format, out, box.left, w, line.data());
    const std::uint32_t* src = painted.data() + static_cast<std::size_t>(row) * w;
    for (int i = 0; i < w; ++i) {
      // Premultiplied ARGB over the pixel that is there.
      const std::uint32_t px = src[i];
      const unsigned a = px >> 24;
      // A fully transparent source pixel leaves the bitmap pixel as it was.
      if (a == 0) continue;
      // Source-over blending with an already premultiplied source. At a = 128 and s = 128, a black
      // pixel becomes 128 + 127 / 255 = 128. A white one becomes 128 + (255 * 127 + 127) / 255 =
      // 128 + 127 = 255.
      auto over = [a](unsigned s, BYTE d) { return static_cast<BYTE>(s + (d * (255 - a) + 127) / 255); };
      line[i].rgbRed = over((px >> 16) & 0xFF, line[i].rgbRed);
      line[i].rgbGreen = over((px >> 8) & 0xFF, line[i].rgbGreen);
      line[i].rgbBlue = over(px & 0xFF, line[i].rgbBlue);
    }
    encoder.Encode(line.data(), box.left, w, out);
  }
  return true;
}

}  // namespace gdi

HFONT CreateFontIndirectA(const LOGFONTA* font) {
  if (font == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto object = std::make_unique<FontObject>();
  object->logFont = *font;
  // Forces the face name to end within its array, whatever the caller passed.
  object->logFont.lfFaceName[LF_FACESIZE - 1] = '\0';
  return gdi::Register(std::move(object));
}

BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int length) {
  DeviceContext* d = gdi::DcFrom(dc);
  if (d == nullptr) return FALSE;
  if (text == nullptr || length < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // An empty string succeeds without loading the text library.
  if (length == 0) return TRUE;
  return d->DrawText(x, y, std::string_view(text, static_cast<std::size_t>(length))) ? TRUE : FALSE;
}

BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, LPSIZE size) {
  DeviceContext* d = gdi::DcFrom(dc);
  if (d == nullptr) return FALSE;
  // A null text is accepted only with a length of zero, and is then measured as empty.
  if (size == nullptr || (text == nullptr && length > 0) || length < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const gdi::TextEngine* engine = gdi::LoadedTextEngine();
  if (engine == nullptr) return FALSE;
  gdi::TextExtent e = engine->measure(gdi::FontOf(*d), std::string_view(text ? text : "", length));
  size->cx = static_cast<LONG>(std::lround(e.width));
  // Height is ascent plus descent, with the sum rounded to the nearest pixel.
  size->cy = static_cast<LONG>(std::lround(e.ascent + e.descent));
  return TRUE;
}

}  // namespace win

namespace platform {

std::string ResolvedFontFamily(const char* faceName) {
  const win::gdi::TextEngine* engine = win::gdi::LoadedTextEngine();
  // Returns empty when the text library cannot be loaded; a null face name is treated as empty.
  if (engine == nullptr) return {};
  win::LOGFONTA font{};
  // The zero-initialised LOGFONTA keeps the last byte of the face name a terminator.
  std::strncpy(font.lfFaceName, faceName ? faceName : "", win::LF_FACESIZE - 1);
  return engine->family(font);
}

}  // namespace platform

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Set where the compiler reports the address sanitizer through __has_feature, so the suppression
// below is compiled in just as it is under __SANITIZE_ADDRESS__.
#define SPARLO_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(SPARLO_ADDRESS_SANITIZER)
// fontconfig loses a block while it parses its configuration on first use;
// that is not ours to fix, and without this every test that measures text
// fails the leak check.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
