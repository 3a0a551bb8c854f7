// Synthetic pages for the tests: checks with a MICR line of E-13B-shaped
// characters built from rectangles on the font's grid of 0.013-inch squares
// (7 wide, 9 high, one character every 1/8 inch), and pages that are not
// checks. A page is written as PostScript for Ghostscript, or drawn directly
// into a grey image (rectangles only) for tests that need no renderer.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "micr_search.h"
#include "mirle_image.h"

namespace checktest {

// Inches from the page's top-left corner.
struct Box {
  double left = 0, top = 0, right = 0, bottom = 0;
};

struct InkRect {
  Box box;
  double grey = 0;  // 0 black .. 1 white
};

// Helvetica text, baseline at y; PostScript only.
struct TextLine {
  double x = 0, baseline = 0, points = 12;
  std::string text;
};

struct Page {
  double width = 8.5, height = 11;
  std::vector<InkRect> rects;
  std::vector<TextLine> texts;
};

constexpr double kLetterHeight = 11, kLegalHeight = 14;

// Draws a MICR line: digits '0'-'9', 'A' transit, 'B' amount, 'C' on-us,
// 'D' dash, ' ' an empty position. Character cells start at `left`, their
// top at `top`; upside down, the line is turned by 180 degrees within
// `turnWithin`. Returns the box of its ink.
Box AddMicrLine(Page& page, double left, double top, std::string_view text, bool upsideDown = false,
                const Box& turnWithin = {});

// A typical code line: on-us field, routing number between transit symbols, account.
constexpr std::string_view kCodeLine = "C0012C A123456780A 9876543210C";

// A check whose MICR line lies where a check printed in the given candidate
// place has it: 3/16 inch above the bottom of the place, ending 5/16 inch
// before its right edge (turned for an upside-down place). Returns the ink box.
Box AddCheck(Page& page, const mirle::MicrCandidateRegion& place, std::string_view code = kCodeLine);

// The candidate place in inches.
Box PlaceBox(const mirle::MicrCandidateRegion& place);

// Pages that are not checks.
Page TextPage();
Page GradientPage();
Page BlankPage();
Page DigitRowPage();  // ordinary digits near the bottom

std::string PostScript(const std::vector<Page>& pages);

// The page's rectangles drawn at dpi (texts are left out).
mirle::GreyImage Raster(const Page& page, int dpi);

// The box in pixels at dpi, both bounds inclusive (pixels the ink touches).
struct PixelRect {
  int left, top, right, bottom;
};
PixelRect ToPixels(const Box& box, int dpi);

}  // namespace checktest
