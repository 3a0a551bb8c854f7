/*
 * Searches each place of kMicrCandidateRegions: converted to page pixels, copied at 300 dpi,
 * handed to RecognizeMicrRegion, and any box found scaled back to page pixels; all boxes are
 * widened by the margin at the end.
 */
#include "micr_search.h"

#include <algorithm>
#include <cmath>

#include "micr_line.h"
#include "mirle_image.h"

namespace mirle {
namespace {

constexpr int kSearchDpi = 300;

// Halves round up: 2.5 gives 3, -2.5 gives -2.
int Round(double value) { return int(std::floor(value + 0.5)); }

}  // namespace

std::vector<micr::MicrLineRegion> FindMicrLineRegions(const PageView& page, int resolution,
                                                      CharacterClassifier& classifier) {
  // At 600 dpi s is 0.5: a 1000-pixel place is copied 500 wide, and a box edge at 100 maps back to
  // x + 200.
  const double s = double(kSearchDpi) / resolution;
  std::vector<micr::MicrLineRegion> found;
  for (const auto& candidate : kMicrCandidateRegions) {
    const int x = HundredthMmToPixels(candidate.left, resolution);
    const int y = HundredthMmToPixels(candidate.top, resolution);
    const int w = HundredthMmToPixels(candidate.width, resolution);
    int h = HundredthMmToPixels(candidate.height, resolution);
    // Keeps the place's last row at least one row above the page bottom.
    if (y + h >= page.height) h = page.height - y - 1;

    // A line found before that lies wholly in this place is not searched again.
    if (std::any_of(found.begin(), found.end(), [&](const micr::MicrLineRegion& r) {
          return r.left >= x && r.right <= x + w && r.top >= y && r.bottom <= y + h;
        }))
      continue;

    GreyImage area = CopyPageArea(page, x, y, w, h, std::max(Round(w * s), 0), std::max(Round(h * s), 0));
    const auto box = RecognizeMicrRegion(std::move(area), candidate.upsideDown, classifier);
    if (box) {
      found.push_back({Round(box->left / s) + x, y + Round(box->top / s), Round(box->right / s) + x,
                       y + Round(box->bottom / s)});
    }
  }
  // The margin comes only after the loop, so the containment test compares unwidened boxes.
  for (auto& r : found) {
    r = {r.left - kRegionMargin, r.top - kRegionMargin, r.right + kRegionMargin, r.bottom + kRegionMargin};
  }
  return found;
}

}  // namespace mirle
