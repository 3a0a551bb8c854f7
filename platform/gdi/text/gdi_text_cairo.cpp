// Fonts (fontconfig + cairo), text extents and text output: fontconfig
// chooses the face for a LOGFONT's face name, weight and slant; sizes are
// device pixels of the DC (MM_TEXT).
#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

#include "gdi_text_engine.h"
#include "platform/ansi_text.h"

namespace win::gdi {
namespace {

// Used to turn the escapement's tenths of a degree into radians.
constexpr double kPi = 3.14159265358979323846;

// One fontconfig match, cached by LookUpFace; cellPerEm turns a positive lfHeight, which is a cell
// height, into an em size.
struct Face {
  cairo_font_face_t* face;  // kept for the life of the process
  std::string family;       // the family fontconfig chose
  double cellPerEm;         // (ascent + descent) at an em of 1
};

// strnlen stops at the first NUL or after max bytes, so a face name that fills lfFaceName without
// a terminator is still read within it. Lowering the case lets "Arial" and "ARIAL" share one cache
// entry.
std::string FaceKeyName(const char* name, std::size_t max) {
  std::string s(name, strnlen(name, max));
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Built once as a thread-safe function-local static and never freed. LayOutText sets the same
// options, so drawn glyphs advance by the widths Measure reports.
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

// The font matrix scales one em to `size` units and the identity CTM keeps them in device pixels;
// the caller owns the result and must destroy it.
cairo_scaled_font_t* Scaled(cairo_font_face_t* face, double size) {
  cairo_matrix_t fontMatrix, ctm;
  cairo_matrix_init_scale(&fontMatrix, size, size);
  cairo_matrix_init_identity(&ctm);
  return cairo_scaled_font_create(face, &fontMatrix, &ctm, MetricsOptions());
}

// The mutex is held across the fontconfig match, so two threads asking for the same new face
// cannot both build it. The returned reference stays valid because std::map never moves its nodes
// and nothing is erased. weight is not part of the key; ResolveFont derives it from bold.
const Face& LookUpFace(const std::string& name, bool bold, bool italic, LONG weight) {
  static std::mutex mutex;
  static std::map<std::tuple<std::string, bool, bool>, Face> cache;
  std::lock_guard lock(mutex);
  auto key = std::make_tuple(name, bold, italic);
  if (auto it = cache.find(key); it != cache.end()) return it->second;

  FcPattern* pattern = FcPatternCreate();
  // An empty face name asks for the generic sans-serif family.
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.empty() ? "sans-serif" : name.c_str()));
  // OpenType weights such as 400 and 700 are mapped to fontconfig's scale; a weight of zero or
  // below becomes FW_NORMAL.
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight > 0 ? weight : FW_NORMAL));
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // Configuration and default substitution fill in what the pattern leaves open before the match.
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
    // The cairo face holds its own reference to the match, so the match can be destroyed at once.
    face.face = cairo_ft_font_face_create_for_pattern(match);
    FcPatternDestroy(match);
  } else {
    // With no match at all, a cairo toy face stands in and the family stays empty.
    face.face = cairo_toy_font_face_create("sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  }
  // Extents at an em of 1 give the cell height per em; for example, ascent 0.9 plus descent 0.2
  // gives 1.1.
  cairo_scaled_font_t* unit = Scaled(face.face, 1.0);
  cairo_font_extents_t extents;
  cairo_scaled_font_extents(unit, &extents);
  cairo_scaled_font_destroy(unit);
  // A font that reports no height gets 1.0, so ResolveFont never divides by zero.
  face.cellPerEm = extents.ascent + extents.descent > 0 ? extents.ascent + extents.descent : 1.0;
  return cache.emplace(key, face).first->second;
}

struct FontSpec {
  cairo_font_face_t* face = nullptr;
  double size = 0;   // em size in device pixels
  double angle = 0;  // escapement in radians, counter-clockwise
  std::string family;
};

FontSpec ResolveFont(const LOGFONTA& font) {
  // Weights from FW_SEMIBOLD (600) up count as bold, and the match then asks for exactly FW_BOLD
  // or FW_NORMAL.
  const bool bold = font.lfWeight >= FW_SEMIBOLD;
  const Face& face = LookUpFace(FaceKeyName(font.lfFaceName, LF_FACESIZE), bold, font.lfItalic != 0,
                                bold ? FW_BOLD : FW_NORMAL);
  FontSpec spec;
  spec.face = face.face;
  spec.family = face.family;
  // A negative lfHeight is the em size itself, so -12 gives 12 px. A positive one is the cell
  // height, so 22 with cellPerEm 1.1 gives an em of 20. Zero asks for a 16-pixel cell.
  if (font.lfHeight < 0)
    spec.size = -static_cast<double>(font.lfHeight);
  else
    spec.size = (font.lfHeight == 0 ? 16.0 : static_cast<double>(font.lfHeight)) / face.cellPerEm;
  // Escapement is in tenths of a degree: 900 gives 90°, which is π/2 radians.
  spec.angle = font.lfEscapement / 10.0 * kPi / 180.0;
  return spec;
}

// Width is the pen's advance, not the inked extent. Ascent and descent come from the font, so they
// are the same for any text, including empty text.
TextExtent MeasureUtf8(const FontSpec& font, const std::string& utf8) {
  cairo_scaled_font_t* scaled = Scaled(font.face, font.size);
  cairo_font_extents_t fe;
  cairo_scaled_font_extents(scaled, &fe);
  cairo_text_extents_t te;
  cairo_scaled_font_text_extents(scaled, utf8.c_str(), &te);
  cairo_scaled_font_destroy(scaled);
  return TextExtent{te.x_advance, fe.ascent, fe.descent};
}

// The 8-bit text (Windows-1252) as UTF-8.
std::string ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) platform::AppendUtf8(out, platform::AnsiCodePoint(c));
  return out;
}

struct Placed {
  FontSpec font;
  TextExtent extent;
  std::string utf8;
  double dx;        // start of the text along its direction
  double baseline;  // baseline below (x, y) across the direction
};

// TA_LEFT and TA_TOP are zero, so masking with TA_CENTER keeps the horizontal choice and masking
// with TA_BASELINE keeps the vertical one. Text 30 px wide and centred gets dx = -15. Top
// alignment puts the baseline an ascent below the reference point; bottom alignment puts it a
// descent above.
Placed Place(const TextRequest& request) {
  Placed p;
  p.font = ResolveFont(request.font);
  p.utf8 = ToUtf8(request.text);
  p.extent = MeasureUtf8(p.font, p.utf8);
  switch (request.align & TA_CENTER) {
    case TA_RIGHT: p.dx = -p.extent.width; break;
    case TA_CENTER: p.dx = -p.extent.width / 2; break;
    default: p.dx = 0; break;
  }
  switch (request.align & TA_BASELINE) {
    case TA_BOTTOM: p.baseline = -p.extent.descent; break;
    case TA_BASELINE: p.baseline = 0; break;
    default: p.baseline = p.extent.ascent; break;
  }
  return p;
}

void SetColour(cairo_t* cr, COLORREF color) {
  cairo_set_source_rgb(cr, GetRValue(color) / 255.0, GetGValue(color) / 255.0, GetBValue(color) / 255.0);
}

// TextOut's drawing: the opaque background cell, then the glyphs, painted
// directly or (asOutlines) each handed to `fill` as the current path.
template <typename Fill>
void LayOutText(cairo_t* cr, const TextRequest& request, bool asOutlines, Fill fill) {
  Placed p = Place(request);
  // save and restore keep the translation, rotation and font from reaching the caller's context.
  cairo_save(cr);
  cairo_translate(cr, request.x, request.y);
  cairo_rotate(cr, -p.font.angle);  // device y grows downwards
  if (request.bkMode == OPAQUE) {
    // The background box spans the whole cell over the advance width, from an ascent above the
    // baseline to a descent below it.
    cairo_rectangle(cr, p.dx, p.baseline - p.extent.ascent, p.extent.width, p.extent.ascent + p.extent.descent);
    fill(cr, request.bkColor);
  }
  cairo_set_font_face(cr, p.font.face);
  cairo_set_font_size(cr, p.font.size);
  cairo_set_font_options(cr, MetricsOptions());
  cairo_move_to(cr, p.dx, p.baseline);
  if (asOutlines) {
    cairo_text_path(cr, p.utf8.c_str());
    fill(cr, request.textColor);
  } else {
    SetColour(cr, request.textColor);
    cairo_show_text(cr, p.utf8.c_str());
  }
  cairo_restore(cr);
}

std::string Family(const LOGFONTA& font) { return ResolveFont(font).family; }

TextExtent Measure(const LOGFONTA& font, std::string_view text) { return MeasureUtf8(ResolveFont(font), ToUtf8(text)); }

RECT Bounds(const TextRequest& request) {
  Placed p = Place(request);
  // The cell, widened by an em for glyphs that reach beyond their advance.
  const double m = p.font.size;
  const double cx[2] = {p.dx - m, p.dx + p.extent.width + m};
  const double cy[2] = {p.baseline - p.extent.ascent - m, p.baseline + p.extent.descent + m};
  const double c = std::cos(p.font.angle), s = std::sin(p.font.angle);
  double minX = 1e18, minY = 1e18, maxX = -1e18, maxY = -1e18;
  for (double u : cx)
    for (double v : cy) {
      // The corners are turned the way cairo_rotate(-angle) turns them; at angle 0 this is just (x
      // + u, y + v).
      double px = request.x + u * c + v * s, py = request.y - u * s + v * c;
      minX = std::min(minX, px), maxX = std::max(maxX, px);
      minY = std::min(minY, py), maxY = std::max(maxY, py);
    }
  // floor and ceil widen the box to whole pixels, so no partly covered pixel is left out.
  return RECT{static_cast<LONG>(std::floor(minX)), static_cast<LONG>(std::floor(minY)),
              static_cast<LONG>(std::ceil(maxX)), static_cast<LONG>(std::ceil(maxY))};
}

// argb must hold w × h pixels, one row every w × 4 bytes as ARGB32 needs, and it is drawn over
// without being cleared. The translation below puts device point (box.left, box.top) at the
// buffer's first pixel.
void Paint(const TextRequest& request, const RECT& box, std::uint32_t* argb) {
  const int w = box.right - box.left, h = box.bottom - box.top;
  cairo_surface_t* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(argb),
                                                                 CAIRO_FORMAT_ARGB32, w, h, w * 4);
  cairo_t* cr = cairo_create(surface);
  cairo_translate(cr, -box.left, -box.top);
  LayOutText(cr, request, false, [](cairo_t* c, COLORREF color) {
    SetColour(c, color);
    cairo_fill(c);
  });
  cairo_destroy(cr);
  // Flushing before destruction makes sure cairo's drawing has reached argb.
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
}

TextOutline OutlineOf(const cairo_path_t& path, COLORREF color) {
  TextOutline outline;
  outline.color = color;
  // A cairo path is a run of headers, each followed by its points. header.length counts the header
  // and its points, so i steps from header to header, by 1 + 3 = 4 for a curve.
  for (int i = 0; i < path.num_data; i += path.data[i].header.length) {
    const cairo_path_data_t* d = &path.data[i];
    OutlineStep step;
    int points = 1;
    switch (d->header.type) {
      case CAIRO_PATH_MOVE_TO: step.kind = OutlineStep::Kind::MoveTo; break;
      case CAIRO_PATH_LINE_TO: step.kind = OutlineStep::Kind::LineTo; break;
      case CAIRO_PATH_CURVE_TO: step.kind = OutlineStep::Kind::CurveTo, points = 3; break;
      case CAIRO_PATH_CLOSE_PATH: step.kind = OutlineStep::Kind::Close, points = 0; break;
    }
    // The points sit right after the header, hence d[k + 1]; a close carries no points.
    for (int k = 0; k < points; ++k) step.x[k] = d[k + 1].point.x, step.y[k] = d[k + 1].point.y;
    outline.steps.push_back(step);
  }
  return outline;
}

void Outlines(const TextRequest& request, std::vector<TextOutline>& out) {
  // An unbounded surface: cairo leaves out glyphs beyond a bounded one's edges.
  cairo_surface_t* scratch = cairo_recording_surface_create(CAIRO_CONTENT_ALPHA, nullptr);
  cairo_t* cr = cairo_create(scratch);
  LayOutText(cr, request, true, [&out](cairo_t* c, COLORREF color) {
    // The path in device pixels: read under the identity transformation.
    cairo_save(c);
    cairo_identity_matrix(c);
    cairo_path_t* path = cairo_copy_path(c);
    cairo_restore(c);
    // Clearing the path keeps the background box out of the glyph outline that follows it.
    cairo_new_path(c);
    if (path->status == CAIRO_STATUS_SUCCESS) out.push_back(OutlineOf(*path, color));
    cairo_path_destroy(path);
  });
  cairo_destroy(cr);
  cairo_surface_destroy(scratch);
}

// The initialisers must follow the order of TextEngine's fields, with the version first.
constexpr TextEngine kEngine{kTextEngineVersion, Family, Measure, Bounds, Paint, Outlines};

}  // namespace
}  // namespace win::gdi

// C linkage leaves the name unmangled, so the engine can be looked up by this plain name. The
// pointer is to a constant with static storage.
extern "C" const void* SparloTextEngine() noexcept { return &win::gdi::kEngine; }
