/*
 * Computes the features of one traced contour and turns them into a MICR character. SetPoints
 * moves the polygon into image coordinates and takes its box, and CheckSize judges that box.
 * ComputeShape, ComputeZoneDensities and ComputeZoneSums fill the features; the sums read the
 * densities, so they must come after them. Recognize passes densities and sums to the classifier
 * and settles its answer by the number of holes.
 */
#include "mirle_geo_object.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "character_classifier.h"

namespace mirle {
namespace {

// Rounds a zone density to 0, 0.5 or 1, so a band sum counts roughly filled zones; e.g. 0.5 gives
// 0.5 and 0.8 gives 1.
float RoundDensity(float density) {
  if (density < 0.3f) return 0;
  if (density < 0.7f) return 0.5f;
  return 1;
}

// The covered share of pixel k by the zone [start, end).
double Share(int k, double start, double end) {
  // Pixel k spans [k, k+1): a zone starting inside it covers (k+1) - start (k = 2, start = 2.4
  // gives 0.6), and one ending inside it covers end - k.
  if (start > k) return (k + 1) - start;
  if (end < k + 1) return end - k;
  return 1;
}

// Shapes that need a hole or several parts: a blob without a hole cannot be one.
bool NeedsHoleOrParts(char c) { return std::strchr("$&-/0689", c) != nullptr; }

}  // namespace

void MirleGeoObject::SetPoints(std::vector<Point> points) {
  Points = std::move(points);
  for (auto& p : Points) {
    p.x += OffsetX;
    p.y += OffsetY;
  }
  // An empty polygon leaves the box and the centre as they were.
  if (Points.empty()) return;
  Left = Right = Points[0].x;
  Top = Bottom = Points[0].y;
  for (const auto& p : Points) {
    Left = std::min(Left, p.x);
    Right = std::max(Right, p.x);
    Top = std::min(Top, p.y);
    Bottom = std::max(Bottom, p.y);
  }
  SetCenter();
}

void MirleGeoObject::CheckSize() {
  const int w = Right - Left, h = Bottom - Top;
  IsValid = w >= 2 && w <= 150 && h >= 3 && h <= 150 && w * h >= 15 && w * h <= 5000;
  // The width must be at least a third of the height and no more than it; e.g. h = 30 allows w
  // from 10 to 30.
  IsShaped = w <= h && w >= h / 3.0 && h >= 22.5 && h <= 55;
}

void MirleGeoObject::ComputeShape() {
  const double w = Right - Left, h = Bottom - Top;
  double perimeter = 0, area = 0;
  // The shoelace sum gives twice the signed area, whose sign follows the tracing direction, hence
  // fabs; PerimeterRatio is 1 for an outline as long as its box's perimeter.
  for (std::size_t i = 1; i < Points.size(); ++i) {
    const double dx = Points[i].x - Points[i - 1].x, dy = Points[i].y - Points[i - 1].y;
    perimeter += std::sqrt(dx * dx + dy * dy);
    area += double(Points[i].y + Points[i - 1].y) * dx;
  }
  Perimeter = float(perimeter);
  PerimeterRatio = float(perimeter / (2 * (w + h)));
  Area = float(std::fabs(area) / 2);
  Extent = double(Area) / (w * h);
}

void MirleGeoObject::ComputeZoneDensities(const GreyImage& image, std::uint8_t counted) {
  const double w = Right - Left, h = Bottom - Top;
  // The box splits into fractional zones; e.g. a 20 × 30 box gives zones of 5 × 6 pixels.
  const double zoneWidth = w / 4, zoneHeight = h / 5;
  std::vector<double> rowShare;
  for (int column = 0; column < 4; ++column) {
    const double x0 = column * zoneWidth, x1 = (column + 1) * zoneWidth;
    // Pixel columns k and rows l of the zone, clipped to the image.
    const int kFirst = std::max(int(x0), 1 - Left), kLast = std::min(int(std::ceil(x1)) - 1, image.width - Left);
    for (int row = 0; row < 5; ++row) {
      const double y0 = row * zoneHeight, y1 = (row + 1) * zoneHeight;
      const int lFirst = std::max(int(y0), 1 - Top), lLast = std::min(int(std::ceil(y1)) - 1, image.height - Top);
      rowShare.clear();
      // The row shares are the same for each column of a zone, so they are computed once per zone.
      for (int l = lFirst; l <= lLast; ++l) rowShare.push_back(Share(l, y0, y1));
      double sum = 0;
      for (int k = kFirst; k <= kLast && lFirst <= lLast; ++k) {
        const double columnShare = Share(k, x0, x1);
        // Corner coordinates are one more than pixel coordinates, so box pixel (k, l) is image
        // pixel (Left + k - 1, Top + l - 1); the clipping of k and l keeps it inside the image.
        const std::uint8_t* pixel = &image.pixels[std::size_t(Top + lFirst - 1) * image.width + (Left + k - 1)];
        double covered = 0;
        for (int l = lFirst; l <= lLast; ++l, pixel += image.width) {
          if (*pixel == counted) covered += rowShare[std::size_t(l - lFirst)];
        }
        sum += columnShare * covered;
      }
      // Dividing by the zone area gives a share from 0 to 1; e.g. 15 covered pixel areas in a 5 ×
      // 6 zone give 0.5.
      ZoneDensities[column * 5 + row] = float(sum / (zoneWidth * zoneHeight));
    }
  }
}

void MirleGeoObject::ComputeZoneSums() {
  struct Band {
    int firstColumn, lastColumn, firstRow, lastRow;
  };
  // Each band sums the rounded densities over inclusive column and row ranges; the side bands
  // share row 2 with the middle band.
  static constexpr Band kBands[7] = {
      {0, 3, 0, 0},  // top band
      {0, 3, 2, 2},  // middle band
      {0, 3, 4, 4},  // bottom band
      {0, 0, 0, 2},  // left column, upper part
      {0, 0, 2, 4},  // left column, lower part
      {3, 3, 0, 2},  // right column, upper part
      {3, 3, 2, 4},  // right column, lower part
  };
  for (int s = 0; s < 7; ++s) {
    float sum = 0;
    for (int c = kBands[s].firstColumn; c <= kBands[s].lastColumn; ++c)
      for (int r = kBands[s].firstRow; r <= kBands[s].lastRow; ++r) sum += RoundDensity(ZoneDensities[c * 5 + r]);
    ZoneSums[s] = sum;
  }
}

void MirleGeoObject::Recognize(CharacterClassifier& classifier) {
  float inputs[kFeatureCount];
  std::copy(ZoneDensities.begin(), ZoneDensities.end(), inputs);
  std::copy(ZoneSums.begin(), ZoneSums.end(), inputs + ZoneDensities.size());
  float outputs[kCharacterClasses + 2] = {};
  // Classes are numbered from 1, so class c reads kMicrCharacterMap[c - 1]; a winner outside that
  // range gives '?'.
  const int winner = classifier.Classify(inputs, 0.5f, kCharacterClasses, outputs);
  const char noWinner = kMicrCharacterMap[kCharacterClasses];

  Text.clear();
  switch (Holes.size()) {
    case 0: {
      int chosen = winner;
      // Without a hole, a winner among "$&-/0689" is replaced by the best lower score of at least
      // 0.5; if there is none, the result is '?'.
      if (chosen >= 1 && chosen <= kCharacterClasses && NeedsHoleOrParts(kMicrCharacterMap[chosen - 1])) {
        // The runner-up: the best score below the winner's that still reaches 0.5.
        int runnerUp = 0;
        for (int c = 1; c <= kCharacterClasses; ++c) {
          if (outputs[c] < outputs[winner] && outputs[c] >= 0.5f && (runnerUp == 0 || outputs[c] > outputs[runnerUp]))
            runnerUp = c;
        }
        chosen = runnerUp;
      }
      Text = chosen >= 1 && chosen <= kCharacterClasses ? kMicrCharacterMap[chosen - 1] : noWinner;
      break;
    }
    case 1:
      // A blob filling at least three quarters of its box reads as 0; otherwise a hole below the
      // centre (larger y) gives 6, and one above gives 9.
      if (Extent >= 0.75) Text = "0";
      else Text = Holes[0]->CenterY > CenterY ? "6" : "9";
      break;
    case 2:
      if (PerimeterRatio >= 0.75f && PerimeterRatio <= 1.25f) Text = "8";
      break;
    default:
      break;
  }
}

}  // namespace mirle
