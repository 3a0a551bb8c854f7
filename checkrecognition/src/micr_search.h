// The search of a page for its MICR line: the nine places where check
// layouts put it, each copied at 300 dpi and searched.
#pragma once
#include <array>
#include <vector>

#include "character_classifier.h"
#include "micr/micr_line_regions.h"
#include "page_view.h"

namespace mirle {

// Hundredths of a millimetre from the page's top-left corner.
struct MicrCandidateRegion {
  int left, top, width, height;
  bool upsideDown;
};

constexpr std::array<MicrCandidateRegion, 9> kMicrCandidateRegions = {{
    {556, 7541, 20479, 1588, false},
    {556, 16431, 20479, 1588, false},
    {556, 26591, 20479, 1588, false},
    {556, 25321, 20479, 1588, false},
    {6509, 5795, 14526, 1588, false},
    {6509, 13020, 14526, 1588, false},
    {6509, 20245, 14526, 1588, false},
    {6668, 6350, 14288, 1588, false},
    {6668, 20320, 14288, 1588, true},
}};

// Each found line's box widened by this many pixels on every side.
constexpr int kRegionMargin = 5;

// Page resolutions the search takes (dots per inch); beyond this the places'
// pixel sizes would no longer fit an int.
constexpr int kMaxResolution = 9600;

// The regions of the MICR lines found on the page, in the order of the
// candidate table; resolution is the page's dots per inch (1..kMaxResolution).
std::vector<micr::MicrLineRegion> FindMicrLineRegions(const PageView& page, int resolution,
                                                      CharacterClassifier& classifier);

}  // namespace mirle
