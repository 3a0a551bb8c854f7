// Fonts (fontconfig + cairo), text extents and text output.
#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <vector>

#include "platform/ansi_text.h"
#include "gdi_font.h"
#include "platform/gdi_device.h"

namespace win {
namespace gdi {
namespace {

constexpr double kPi = 3.14159265358979323846;

// cellPerEm turns a positive lfHeight, which is a cell height, into an em size. family is empty
// when fontconfig matched nothing.
struct Face {
  cairo_font_face_t* face;
  std::string family;
  double cellPerEm;  // (ascent + descent) at an em of 1
};

// strnlen stops at max, so a face name without a terminator is read safely. Lowercasing lets
// "Arial" and "ARIAL" share one cache entry.
std::string FaceKeyName(const char* name, std::size_t max) {
  std::string s(name, strnlen(name, max));
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Created once and never freed. Every scaled font and every drawing context uses these options, so
// measuring and painting agree.
cairo_font_options_t* MetricsOptions() {
  // Unhinted metrics: the same extents on every DC and in the PDF.
  static cairo_font_options_t* options = [] {
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
    return o;
  }();
  return options;
}

// With an identity CTM the extents are in the same units as size, which are device pixels. The
// caller destroys the result.
cairo_scaled_font_t* Scaled(cairo_font_face_t* face, double size) {
  cairo_matrix_t fontMatrix, ctm;
  cairo_matrix_init_scale(&fontMatrix, size, size);
  cairo_matrix_init_identity(&ctm);
  return cairo_scaled_font_create(face, &fontMatrix, &ctm, MetricsOptions());
}

// weight is not part of the key; ResolveFont derives it from bold, so the key still decides it.
// Entries are never erased and std::map nodes do not move, so the returned reference stays valid.
const Face& LookUpFace(const std::string& name, bool bold, bool italic, LONG weight) {
  static std::mutex mutex;
  static std::map<std::tuple<std::string, bool, bool>, Face> cache;
  std::lock_guard lock(mutex);
  auto key = std::make_tuple(name, bold, italic);
  if (auto it = cache.find(key); it != cache.end()) return it->second;

  FcPattern* pattern = FcPatternCreate();
  // An empty face name asks for sans-serif.
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.empty() ? "sans-serif" : name.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight > 0 ? weight : FW_NORMAL));
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // fontconfig's substitutions must run before FcFontMatch, or defaults such as size and language
  // are missing from the pattern.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);

  Face face{};
  if (match != nullptr) {
    FcChar8* family = nullptr;
    if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch && family != nullptr)
      face.family = reinterpret_cast<const char*>(family);
    face.face = cairo_ft_font_face_create_for_pattern(match);
    FcPatternDestroy(match);
  } else {
    // Without a match the toy sans-serif face is used and family stays empty.
    face.face = cairo_toy_font_face_create("sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  }
  cairo_scaled_font_t* unit = Scaled(face.face, 1.0);
  cairo_font_extents_t extents;
  cairo_scaled_font_extents(unit, &extents);
  cairo_scaled_font_destroy(unit);
  // A font reporting zero height gets 1, so ResolveFont's division stays finite.
  face.cellPerEm = extents.ascent + extents.descent > 0 ? extents.ascent + extents.descent : 1.0;
  return cache.emplace(key, face).first->second;
}

// A DC with no font selected measures and draws with the stock system font.
const LOGFONTA& FontOf(const DeviceContext& dc) {
  const FontObject* font = dc.font != nullptr ? dc.font : StockFont(SYSTEM_FONT);
  return font->logFont;
}

struct Placed {
  FontSpec font;
  TextExtent extent;
  std::string utf8;
  double dx;        // start of the text along its direction
  double baseline;  // baseline below (x, y) across the direction
};

// The horizontal bits pick the start. For a width of 120, TA_RIGHT gives dx -120 and TA_CENTER
// gives -60. The vertical bits place the baseline: TA_TOP puts it ascent below y, and TA_BOTTOM
// puts it descent above.
Placed Place(const DeviceContext& dc, std::string_view text) {
  Placed p;
  p.font = ResolveFont(FontOf(dc));
  p.utf8 = ToUtf8(text);
  p.extent = MeasureText(p.font, p.utf8);
  switch (dc.textAlign & TA_CENTER) {
    case TA_RIGHT: p.dx = -p.extent.width; break;
    case TA_CENTER: p.dx = -p.extent.width / 2; break;
    default: p.dx = 0; break;
  }
  switch (dc.textAlign & TA_BASELINE) {
    case TA_BOTTOM: p.baseline = -p.extent.descent; break;
    case TA_BASELINE: p.baseline = 0; break;
    default: p.baseline = p.extent.ascent; break;
  }
  return p;
}

}  // namespace

// A weight of 600 or more is bold. A negative lfHeight is the em size itself. A positive one is a
// cell height, so 20 with cellPerEm 1.25 gives 16; 0 uses a 16-pixel cell. Escapement is in tenths
// of a degree, so 900 becomes π/2.
FontSpec ResolveFont(const LOGFONTA& font) {
  const bool bold = font.lfWeight >= FW_SEMIBOLD;
  const Face& face = LookUpFace(FaceKeyName(font.lfFaceName, LF_FACESIZE), bold, font.lfItalic != 0,
                                bold ? FW_BOLD : FW_NORMAL);
  FontSpec spec;
  spec.face = face.face;
  spec.family = face.family;
  if (font.lfHeight < 0)
    spec.size = -static_cast<double>(font.lfHeight);
  else
    spec.size = (font.lfHeight == 0 ? 16.0 : static_cast<double>(font.lfHeight)) / face.cellPerEm;
  spec.angle = font.lfEscapement / 10.0 * kPi / 180.0;
  return spec;
}

// The width is the whole string's advance. Ascent and descent come from the font, not the ink, so
// every string in a font has the same height.
TextExtent MeasureText(const FontSpec& font, const std::string& utf8) {
  cairo_scaled_font_t* scaled = Scaled(font.face, font.size);
  cairo_font_extents_t fe;
  cairo_scaled_font_extents(scaled, &fe);
  cairo_text_extents_t te;
  cairo_scaled_font_text_extents(scaled, utf8.c_str(), &te);
  cairo_scaled_font_destroy(scaled);
  return TextExtent{te.x_advance, fe.ascent, fe.descent};
}

// Each byte maps to exactly one code point; reserve is only a lower bound, since bytes above 0x7F
// take more than one UTF-8 byte.
std::string ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) platform::AppendUtf8(out, platform::AnsiCodePoint(c));
  return out;
}

namespace {

void FillWith(cairo_t* cr, COLORREF color) {
  cairo_set_source_rgb(cr, GetRValue(color) / 255.0, GetGValue(color) / 255.0, GetBValue(color) / 255.0);
  cairo_fill(cr);
}

// TextOut's drawing: the opaque background cell, then the glyphs, painted
// directly or (asOutlines) each handed to `fill` as the current path.
template <typename Fill>
void LayOutText(cairo_t* cr, const DeviceContext& dc, int x, int y, std::string_view text, bool asOutlines,
                Fill fill) {
  Placed p = Place(dc, text);
  // save and restore keep the translation, rotation and font from leaking into later drawing on a
  // shared context such as the printer page.
  cairo_save(cr);
  cairo_translate(cr, x, y);
  // Escapement is counter-clockwise, so the rotation is negated.
  cairo_rotate(cr, -p.font.angle);  // device y grows downwards
  if (dc.bkMode == OPAQUE) {
    // The background covers the cell, from baseline minus ascent down to baseline plus descent,
    // and is filled before the glyphs so they land on top.
    cairo_rectangle(cr, p.dx, p.baseline - p.extent.ascent, p.extent.width, p.extent.ascent + p.extent.descent);
    fill(cr, dc.bkColor);
  }
  cairo_set_font_face(cr, p.font.face);
  cairo_set_font_size(cr, p.font.size);
  // The same unhinted options as MeasureText, so the glyphs fill exactly the measured advance.
  cairo_set_font_options(cr, MetricsOptions());
  cairo_move_to(cr, p.dx, p.baseline);
  if (asOutlines) {
    cairo_text_path(cr, p.utf8.c_str());
    fill(cr, dc.textColor);
  } else {
    cairo_set_source_rgb(cr, GetRValue(dc.textColor) / 255.0, GetGValue(dc.textColor) / 255.0,
                         GetBValue(dc.textColor) / 255.0);
    cairo_show_text(cr, p.utf8.c_str());
  }
  cairo_restore(cr);
}

}  // namespace

void PaintText(cairo_t* cr, const DeviceContext& dc, int x, int y, std::string_view text) {
  LayOutText(cr, dc, x, y, text, false, FillWith);
}

void TextOutlines(const DeviceContext& dc, int x, int y, std::string_view text, const OutlineFill& fill) {
  // An unbounded surface: cairo leaves out glyphs beyond a bounded one's edges.
  cairo_surface_t* scratch = cairo_recording_surface_create(CAIRO_CONTENT_ALPHA, nullptr);
  cairo_t* cr = cairo_create(scratch);
  LayOutText(cr, dc, x, y, text, true, [&fill](cairo_t* c, COLORREF color) {
    // The path in device pixels: read under the identity transformation.
    cairo_save(c);
    // Under the identity matrix, cairo_copy_path returns device coordinates instead of the rotated
    // user space.
    cairo_identity_matrix(c);
    cairo_path_t* path = cairo_copy_path(c);
    cairo_restore(c);
    // Copying does not clear the path, so without this the glyph fill would include the background
    // rectangle again.
    cairo_new_path(c);
    if (path->status == CAIRO_STATUS_SUCCESS) fill(*path, color);
    cairo_path_destroy(path);
  });
  cairo_destroy(cr);
  cairo_surface_destroy(scratch);
}

// The four corners of the widened cell are put through the same rotation as LayOutText. At angle 0
// px is x + u and py is y + v. floor and ceil round outwards.
RECT TextBounds(const DeviceContext& dc, int x, int y, std::string_view text) {
  Placed p = Place(dc, text);
  // The cell, widened by an em for glyphs that reach beyond their advance.
  const double m = p.font.size;
  const double cx[2] = {p.dx - m, p.dx + p.extent.width + m};
  const double cy[2] = {p.baseline - p.extent.ascent - m, p.baseline + p.extent.descent + m};
  const double c = std::cos(p.font.angle), s = std::sin(p.font.angle);
  double minX = 1e18, minY = 1e18, maxX = -1e18, maxY = -1e18;
  for (double u : cx)
    for (double v : cy) {
      double px = x + u * c + v * s, py = y - u * s + v * c;
      minX = std::min(minX, px), maxX = std::max(maxX, px);
      minY = std::min(minY, py), maxY = std::max(maxY, py);
    }
  return RECT{static_cast<LONG>(std::floor(minX)), static_cast<LONG>(std::floor(minY)),
              static_cast<LONG>(std::ceil(maxX)), static_cast<LONG>(std::ceil(maxY))};
}

// Paints into a scratch ARGB32 image the size of the clipped box, then composites it row by row
// over the bitmap's current pixels. Text that lies wholly outside the bitmap succeeds without
// drawing.
bool DrawTextIntoBitmap(const DeviceContext& dc, BitmapObject& target, int x, int y, std::string_view text) {
  RECT box = TextBounds(dc, x, y, text);
  RECT whole{0, 0, target.format.width, target.format.height};
  if (!IntersectRect(&box, &box, &whole)) return true;
  const int w = box.right - box.left, h = box.bottom - box.top;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(surface);
  // Device pixel (box.left, box.top) becomes pixel (0, 0) of the scratch image.
  cairo_translate(cr, -box.left, -box.top);
  PaintText(cr, dc, x, y, text);
  cairo_destroy(cr);
  // Flushed so the pixel data read below holds everything cairo drew.
  cairo_surface_flush(surface);
  const BYTE* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  std::vector<RGBQUAD> line(static_cast<std::size_t>(w));
  platform::dib::RowEncoder encoder(target.format);
  for (int row = 0; row < h; ++row) {
    BYTE* out = target.ImageRow(box.top + row);
    platform::dib::DecodeRow(target.format, out, box.left, w, line.data());
    const std::uint32_t* src = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(row) * stride);
    for (int i = 0; i < w; ++i) {
      // Premultiplied ARGB over the pixel that is there.
      const std::uint32_t px = src[i];
      const unsigned a = px >> 24;
      // Fully transparent pixels leave the bitmap unchanged.
      if (a == 0) continue;
      // Example: a 128, s 100, d 200 give 100 + (200 * 127 + 127) / 255 = 100 + 100 = 200.
      auto over = [a](unsigned s, BYTE d) { return static_cast<BYTE>(s + (d * (255 - a) + 127) / 255); };
      line[i].rgbRed = over((px >> 16) & 0xFF, line[i].rgbRed);
      line[i].rgbGreen = over((px >> 8) & 0xFF, line[i].rgbGreen);
      line[i].rgbBlue = over(px & 0xFF, line[i].rgbBlue);
    }
    // Writes the merged row back in the bitmap's own format, over the pixels that were decoded
    // from it.
    encoder.Encode(line.data(), box.left, w, out);
  }
  cairo_surface_destroy(surface);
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
  // The face name is forced to end inside its array, whatever the caller passed.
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
  // An empty string succeeds without touching the DC, even on a printer with no page open.
  if (length == 0) return TRUE;
  return d->DrawText(x, y, std::string_view(text, static_cast<std::size_t>(length))) ? TRUE : FALSE;
}

BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, LPSIZE size) {
  DeviceContext* d = gdi::DcFrom(dc);
  if (d == nullptr) return FALSE;
  // Null text is accepted when length is 0 and measures as empty.
  if (size == nullptr || (text == nullptr && length > 0) || length < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  gdi::FontSpec font = gdi::ResolveFont(gdi::FontOf(*d));
  gdi::TextExtent e = gdi::MeasureText(font, gdi::ToUtf8(std::string_view(text ? text : "", length)));
  size->cx = static_cast<LONG>(std::lround(e.width));
  // The height is the font's cell height, ascent plus descent, whatever the text.
  size->cy = static_cast<LONG>(std::lround(e.ascent + e.descent));
  return TRUE;
}

}  // namespace win

namespace platform {

// Only the face name is set, so the lookup is for a normal weight, upright face. The result is the
// family fontconfig chose, or empty if nothing matched.
std::string ResolvedFontFamily(const char* faceName) {
  win::LOGFONTA font{};
  std::strncpy(font.lfFaceName, faceName ? faceName : "", win::LF_FACESIZE - 1);
  return win::gdi::ResolveFont(font).family;
}

}  // namespace platform

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// clang reports AddressSanitizer through __has_feature, while GCC defines __SANITIZE_ADDRESS__.
#define SPARLO_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(SPARLO_ADDRESS_SANITIZER)
// fontconfig loses a block while it parses its configuration on first use;
// that is not ours to fix, and without this every test that measures text
// fails the leak check.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
