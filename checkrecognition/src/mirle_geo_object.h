// One traced contour (an ink blob or a hole) as a closed polygon, with the
// size, shape and zone features that the classifier and the line search use.
#pragma once
#include <array>
#include <vector>

#include "mirle_image.h"
#include "mirle_object.h"

namespace mirle {

struct Point {
  int x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

class MirleGeoObject : public MirleObject {
 public:
  // Moves the polygon by (OffsetX, OffsetY) and takes its box and centre.
  void SetPoints(std::vector<Point> points);
  // IsValid: a plausible character part; IsShaped: an upright character of
  // MICR size at 300 dpi.
  void CheckSize();
  void ComputeShape();
  // The share of pixels of the counted value in each of 4 × 5 zones of the box.
  void ComputeZoneDensities(const GreyImage& image, std::uint8_t counted);
  void ComputeZoneSums();
  // Sets Text from the classifier's answer and the holes.
  void Recognize(CharacterClassifier& classifier) override;

  std::vector<Point> Points;              // closed: the last point equals the first
  std::vector<MirleGeoObject*> Holes;     // not owned
  int OffsetX = 0, OffsetY = 0;
  float Perimeter = 0, PerimeterRatio = 0, Area = 0;
  double Extent = 0;
  std::array<float, 20> ZoneDensities{};  // column × 5 + row
  std::array<float, 7> ZoneSums{};
};

// The 15 characters of the classifier's classes 1..14 and "?" for no winner.
constexpr char kMicrCharacterMap[] = "0123456789&-/$?";

}  // namespace mirle
