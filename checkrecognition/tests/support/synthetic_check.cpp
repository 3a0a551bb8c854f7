/*
 * Builds synthetic test pages: MICR lines made of black rectangles on the character grid, checks
 * placed from a candidate region, and pages of text, gradients or digits that are not checks. All
 * positions are inches from the page's top-left corner; PostScript converts them to points with y
 * measured from the bottom, and Raster converts them to pixels for tests that need no renderer.
 * Upside-down lines are made by turning every rectangle within a box, so returned ink boxes are
 * always page coordinates.
 */
#include "synthetic_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>

namespace checktest {
namespace {

constexpr double kUnit = 0.013;   // one square of the grid, inches
constexpr double kPitch = 0.125;  // one character position
constexpr double kMmPerInch = 25.4;

// Rectangles of a character in grid units: x0, y0, x1, y1 from the cell's top left.
struct UnitRect {
  double x0, y0, x1, y1;
};

// Built once on first use; a character missing from this map makes AddMicrLine throw
// invalid_argument.
const std::map<char, std::vector<UnitRect>>& Glyphs() {
  static const std::map<char, std::vector<UnitRect>> glyphs = {
      {'0', {{0, 0, 5, 1}, {0, 8, 5, 9}, {0, 1, 1, 8}, {4, 1, 5, 8}}},
      {'1', {{2, 0, 4, 9}, {0, 6, 2, 9}}},
      {'2', {{0, 0, 5, 1}, {4, 1, 5, 4}, {0, 4, 5, 5}, {0, 5, 2, 8}, {0, 8, 5, 9}}},
      {'3', {{0, 0, 5, 1}, {3, 1, 5, 8}, {1, 4, 3, 5}, {0, 8, 5, 9}}},
      {'4', {{0, 0, 1, 5}, {0, 5, 6, 6}, {3, 2, 5, 5}, {3, 6, 5, 9}}},
      {'5', {{0, 0, 5, 1}, {0, 1, 1, 4}, {0, 4, 5, 5}, {3, 5, 5, 8}, {0, 8, 5, 9}}},
      {'6', {{0, 0, 2, 9}, {2, 0, 5, 1}, {2, 4, 5, 5}, {4, 5, 5, 8}, {2, 8, 5, 9}}},
      {'7', {{0, 0, 5, 1}, {4, 1, 5, 4}, {2, 3, 4, 9}}},
      {'8', {{0, 0, 5, 1}, {0, 4, 5, 5}, {0, 8, 5, 9}, {0, 1, 1, 4}, {4, 1, 5, 4}, {0, 5, 2, 8}, {4, 5, 5, 8}}},
      {'9', {{0, 0, 5, 1}, {0, 1, 1, 4}, {0, 4, 3, 5}, {3, 1, 5, 9}, {0, 8, 3, 9}}},
      // Transit: a bar and two squares one above the other.
      {'A', {{0, 1.5, 1.5, 7.5}, {3, 0, 6, 3}, {3, 6, 6, 9}}},
      // Amount: a square high, a bar, a square low.
      {'B', {{0, 0, 2, 3}, {2.75, 1.5, 4.25, 7.5}, {5, 6, 7, 9}}},
      // On-us: two bars and a square low at the right (shorter than a digit).
      {'C', {{0, 0, 1.5, 6}, {2.5, 0, 4, 6}, {5, 5, 7, 8}}},
      // Dash: three short bars.
      {'D', {{0, 2, 1.5, 6}, {2.5, 2, 4, 6}, {5, 2, 6.5, 6}}},
      {' ', {}},
  };
  return glyphs;
}

// Turns b by 180 degrees inside within: each edge is mirrored through the centre, so left and
// right (and top and bottom) swap. With within running 0..8 and b 1..2 across, the result runs 8 -
// 2 = 6 to 8 - 1 = 7.
Box Turn(const Box& b, const Box& within) {
  return {within.left + within.right - b.right, within.top + within.bottom - b.bottom,
          within.left + within.right - b.left, within.top + within.bottom - b.top};
}

// The first box replaces ink outright; growing from the zero Box would otherwise drag every bound
// towards the page corner.
void Extend(Box& ink, const Box& b, bool first) {
  if (first) {
    ink = b;
    return;
  }
  ink.left = std::min(ink.left, b.left);
  ink.top = std::min(ink.top, b.top);
  ink.right = std::max(ink.right, b.right);
  ink.bottom = std::max(ink.bottom, b.bottom);
}

// Rounds halves up, negatives included: 2.5 gives 3 and -0.5 gives 0.
int Round(double v) { return int(std::floor(v + 0.5)); }

}  // namespace

Box AddMicrLine(Page& page, double left, double top, std::string_view text, bool upsideDown, const Box& turnWithin) {
  Box ink;
  bool first = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto glyph = Glyphs().find(text[i]);
    if (glyph == Glyphs().end()) throw std::invalid_argument("no E-13B character for this");
    // Every character takes one pitch, so a ' ' with no rectangles still moves the later cells 1/8
    // inch right.
    const double cellLeft = left + double(i) * kPitch;
    for (const auto& r : glyph->second) {
      Box b{cellLeft + r.x0 * kUnit, top + r.y0 * kUnit, cellLeft + r.x1 * kUnit, top + r.y1 * kUnit};
      // Each rectangle is turned after it is placed on the line, so the whole line, not each
      // glyph, is rotated within turnWithin.
      if (upsideDown) b = Turn(b, turnWithin);
      page.rects.push_back({b, 0});
      // An empty text or one of spaces only adds no rectangle and returns the zero Box.
      Extend(ink, b, first);
      first = false;
    }
  }
  return ink;
}

Box PlaceBox(const mirle::MicrCandidateRegion& place) {
  // Dividing by 100 * 25.4 = 2540 per inch takes the region's values as hundredths of a
  // millimetre: a left of 5080 becomes 2 inches.
  const double in = 100 * kMmPerInch;
  return {place.left / in, place.top / in, (place.left + place.width) / in, (place.top + place.height) / in};
}

Box AddCheck(Page& page, const mirle::MicrCandidateRegion& place, std::string_view code) {
  const Box band = PlaceBox(place);
  const double right = band.right - 5.0 / 16;
  // The line starts code.size() pitches left of its end; the default code line of 30 characters
  // spans 30 * 0.125 = 3.75 inches.
  const double left = right - double(code.size()) * kPitch;
  // 9 grid units are the character height, 0.117 inch, so the bottom of every cell lands exactly
  // 3/16 inch above the band bottom.
  const double top = band.bottom - 3.0 / 16 - 9 * kUnit;
  // Some ordinary check content above the line: a memo text and its rule
  // (the text only on upright checks: PostScript draws it upright).
  const Box rule{left, band.top + 0.2, left + 2.5, band.top + 0.21};
  // The rule is turned with the band so it stays on the far side of the line from the band edge;
  // the memo text is only added upright.
  page.rects.push_back({place.upsideDown ? Turn(rule, band) : rule, 0});
  if (!place.upsideDown) page.texts.push_back({left, band.top + 0.15, 10, "MEMO  Example Payee 1250.00"});
  // The band is also the turn box, so upside down the line ends 3/16 inch below the band top and
  // starts 5/16 inch from its left edge.
  return AddMicrLine(page, left, top, code, place.upsideDown, band);
}

Page TextPage() {
  Page page;
  const char* words[] = {"Invoice", "Delivery", "0123", "quantity", "Total:", "ACME", "Payment", "due", "5%", "ref.#77"};
  for (int line = 0; line < 60; ++line) {
    std::string text;
    // Ten words are cycled with an order that shifts from line to line through (line * 7 + w * 3)
    // % 10; 60 lines at 0.17 inch put the last baseline at 10.63 inches.
    for (int w = 0; w < 12; ++w) text += std::string(words[(line * 7 + w * 3) % 10]) + " ";
    page.texts.push_back({0.5, 0.6 + line * 0.17, 11, text});
  }
  return page;
}

Page GradientPage() {
  Page page;
  // A photo-like picture: small squares whose grey varies smoothly in both directions.
  const double cell = 0.04;
  // Squares stop half an inch before each edge; on the default page they cover about 7.5 x 10
  // inches in 0.04-inch steps.
  for (double y = 0.5; y < page.height - 0.5; y += cell) {
    for (double x = 0.5; x < page.width - 0.5; x += cell) {
      const double grey = 0.5 + 0.25 * std::sin(x * 3.1) + 0.25 * std::cos(y * 1.7 + x);
      page.rects.push_back({{x, y, x + cell, y + cell}, std::clamp(grey, 0.0, 1.0)});
    }
  }
  return page;
}

// A default Page: letter size with no rectangles or texts.
Page BlankPage() { return Page(); }

Page DigitRowPage() {
  Page page;
  page.texts.push_back({0.5, 10.5, 12, "0123456789 0123456789 0123456789 0123456789"});
  page.texts.push_back({0.5, 3.4, 12, "4711 0815 1234567890 000123 99"});
  return page;
}

std::string PostScript(const std::vector<Page>& pages) {
  std::string ps = "%!PS-Adobe-3.0\n%%Pages: " + std::to_string(pages.size()) + "\n";
  char line[256];
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const Page& page = pages[i];
    // "%%%%" writes "%%" into the output; the page size is given in points, 72 per inch.
    std::snprintf(line, sizeof line, "%%%%Page: %zu %zu\n<< /PageSize [%.4f %.4f] >> setpagedevice\n", i + 1, i + 1,
                  page.width * 72, page.height * 72);
    ps += line;
    for (const auto& r : page.rects) {
      // PostScript's origin is at the bottom left, so a rectangle's lower edge is page.height -
      // box.bottom; grey 0 is black, as in InkRect.
      std::snprintf(line, sizeof line, "%.4f setgray %.4f %.4f %.4f %.4f rectfill\n", r.grey, r.box.left * 72,
                    (page.height - r.box.bottom) * 72, (r.box.right - r.box.left) * 72, (r.box.bottom - r.box.top) * 72);
      ps += line;
    }
    for (const auto& t : page.texts) {
      // Texts are always black, their baseline flipped the same way; the text goes between
      // parentheses as a PostScript string.
      std::snprintf(line, sizeof line, "0 setgray /Helvetica findfont %.2f scalefont setfont %.4f %.4f moveto (", t.points,
                    t.x * 72, (page.height - t.baseline) * 72);
      ps += line;
      ps += t.text;  // our own texts: no parentheses or backslashes
      ps += ") show\n";
    }
    ps += "showpage\n";
  }
  ps += "%%EOF\n";
  return ps;
}

PixelRect ToPixels(const Box& box, int dpi) {
  // Right and bottom are exclusive edges in inches, so one pixel is taken off: 1.0..1.5 inch at
  // 300 dpi becomes pixels 300..449.
  return {Round(box.left * dpi), Round(box.top * dpi), Round(box.right * dpi) - 1, Round(box.bottom * dpi) - 1};
}

mirle::GreyImage Raster(const Page& page, int dpi) {
  // The image starts as paper; a letter page at 300 dpi is 2550 x 3300 pixels.
  mirle::GreyImage image(Round(page.width * dpi), Round(page.height * dpi), mirle::kPaper);
  for (const auto& r : page.rects) {
    const PixelRect p = ToPixels(r.box, dpi);
    // Grey 0.5 gives Round(127.5) = 128; later rectangles overwrite earlier ones where they
    // overlap.
    const auto grey = std::uint8_t(Round(r.grey * 255));
    // Both ranges are clamped to the image, so rectangles reaching past the page edge are cut off.
    for (int y = std::max(p.top, 0); y <= std::min(p.bottom, image.height - 1); ++y)
      for (int x = std::max(p.left, 0); x <= std::min(p.right, image.width - 1); ++x) image.At(x, y) = grey;
  }
  return image;
}

}  // namespace checktest
