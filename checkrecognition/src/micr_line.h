// The MICR line of one candidate area: characters grouped into words and
// lines, the line that carries transit symbols, and its box.
#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "character_classifier.h"
#include "mirle_cluster.h"
#include "mirle_image.h"

namespace mirle {

// A box in pixels of the candidate image, both bounds inclusive.
struct PixelBox {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const PixelBox&) const = default;
};

// Walks the lines from the lowest up and returns the first regular line of
// more than 9 characters that has at least two transit symbols, as a new
// cluster of its characters and symbols with its recognised Text; or null.
std::unique_ptr<MirleCluster> FindMicrLine(const Clusters& lines, const std::vector<MirleObject*>& objects,
                                           CharacterClassifier& classifier);

// Runs the classifier around the search of one 300-dpi candidate image (grey
// values); the box of the line found, mapped back into the unturned image
// for an upside-down candidate.
std::optional<PixelBox> RecognizeMicrRegion(GreyImage candidate, bool upsideDown, CharacterClassifier& classifier);

}  // namespace mirle
