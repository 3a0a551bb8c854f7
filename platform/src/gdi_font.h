// Fonts made concrete for cairo: fontconfig chooses the face for a LOGFONT's
// face name, weight and slant; sizes are device pixels of the DC (MM_TEXT).
#pragma once
#include <cairo.h>

#include <functional>
#include <string>
#include <string_view>

#include "gdi_dc_object.h"

namespace win::gdi {

struct FontSpec {
  cairo_font_face_t* face = nullptr;  // kept by the font cache for the life of the process
  double size = 0;                    // em size in device pixels
  double angle = 0;                   // escapement in radians, counter-clockwise
  std::string family;                 // the family fontconfig chose
};
FontSpec ResolveFont(const LOGFONTA& font);

struct TextExtent {
  double width = 0;  // advance
  double ascent = 0;
  double descent = 0;
};
TextExtent MeasureText(const FontSpec& font, const std::string& utf8);

// The 8-bit text (Windows-1252) as UTF-8.
std::string ToUtf8(std::string_view text);

// Draws text as TextOut does, on a cairo context whose user units are the
// DC's device pixels.
void PaintText(cairo_t* cr, const DeviceContext& dc, int x, int y, std::string_view text);

// The same text as filled outlines in device pixels, for DCs that write
// paths themselves: the opaque background cell, then the glyphs, each path
// handed to `fill` with its colour (nonzero winding).
using OutlineFill = std::function<void(const cairo_path_t& path, COLORREF color)>;
void TextOutlines(const DeviceContext& dc, int x, int y, std::string_view text, const OutlineFill& fill);

// The device-pixel box that PaintText may touch.
RECT TextBounds(const DeviceContext& dc, int x, int y, std::string_view text);

}  // namespace win::gdi
