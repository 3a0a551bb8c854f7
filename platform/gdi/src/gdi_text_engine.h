// Text is laid out, measured and drawn by a separate library
// (libSparloPlatformText.so beside this one), loaded on the first text call:
// its font stack costs every program start-up dozens of libraries, and most
// programs never draw text. Only the neutral types below cross between the
// two.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi_text.h"

namespace win::gdi {

// The DC state that text output depends on; the font already chosen (the
// DC's, else the stock system font).
struct TextRequest {
  LOGFONTA font{};
  UINT align = TA_LEFT | TA_TOP;
  int bkMode = OPAQUE;
  COLORREF bkColor = RGB(255, 255, 255);
  COLORREF textColor = RGB(0, 0, 0);
  int x = 0, y = 0;
  std::string_view text;  // 8-bit (Windows-1252)
};

struct TextExtent {
  double width = 0;  // advance
  double ascent = 0;
  double descent = 0;
};

// One step of an outline; points in device pixels.
struct OutlineStep {
  enum class Kind : std::uint8_t { MoveTo, LineTo, CurveTo, Close };
  Kind kind = Kind::MoveTo;
  double x[3] = {};  // one point, or a curve's two controls and its end
  double y[3] = {};
};

// A path to fill with one colour (nonzero winding).
struct TextOutline {
  COLORREF color = 0;
  std::vector<OutlineStep> steps;
};

// The text library's functions, fetched once through its only export.
struct TextEngine {
  unsigned version;
  // The family the font stack gives for the font's face name.
  std::string (*family)(const LOGFONTA& font);
  TextExtent (*measure)(const LOGFONTA& font, std::string_view text);
  // The device-pixel box that painting the text may touch.
  RECT (*bounds)(const TextRequest& request);
  // Paints the text as TextOut does into a zeroed premultiplied-ARGB32
  // image covering `box` (width * 4 bytes a row).
  void (*paint)(const TextRequest& request, const RECT& box, std::uint32_t* argb);
  // The same text as filled outlines: the opaque background cell, then the
  // glyphs.
  void (*outlines)(const TextRequest& request, std::vector<TextOutline>& out);
};

constexpr unsigned kTextEngineVersion = 1;
inline constexpr char kTextLibraryFile[] = "libSparloPlatformText.so";
inline constexpr char kTextEngineExport[] = "SparloTextEngine";

// The loaded text library's table, or null with ERROR_MOD_NOT_FOUND as the
// last error when it cannot be loaded (reported on standard error once).
const TextEngine* LoadedTextEngine();

}  // namespace win::gdi
