// From thresholded images to objects: contours, polygons, sizes and features.
#include "mirle_segmentation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mirle {
namespace {

// '#' is ink, anything else paper.
GreyImage Picture(const std::vector<std::string>& rows) {
  GreyImage image(int(rows[0].size()), int(rows.size()));
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) image.At(x, y) = rows[y][x] == '#' ? kInk : kPaper;
  return image;
}

GreyImage Filled(int w, int h, int left, int top, int right, int bottom) {
  GreyImage image(w, h);
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) image.At(x, y) = kInk;
  return image;
}

// A w × h box object whose top-left corner is at corner (x, y).
MirleGeoObject BoxObject(int x, int y, int w, int h) {
  MirleGeoObject o;
  o.OffsetX = x;
  o.OffsetY = y;
  o.SetPoints({{0, 0}, {w, 0}, {w, h}, {0, h}, {0, 0}});
  return o;
}

std::vector<std::uint8_t> Rectangle(int w, int h) {
  std::vector<std::uint8_t> chain;
  chain.insert(chain.end(), w, kRight);
  chain.insert(chain.end(), h, kDown);
  chain.insert(chain.end(), w, kLeft);
  chain.insert(chain.end(), h, kUp);
  return chain;
}

TEST(ChainToPolygon, ARectangleHasItsFourCornersAndClosesAtTheStart) {
  const auto polygon = ChainToPolygon(Rectangle(7, 4), 100, 0.3, 0.7);
  EXPECT_EQ(polygon, (std::vector<Point>{{0, 0}, {7, 0}, {7, 4}, {0, 4}, {0, 0}}));
  // A single pixel collapses below four points.
  EXPECT_EQ(ChainToPolygon(Rectangle(1, 1), 100, 0.3, 0.7).size(), 3u);
}

TEST(ChainToPolygon, AStaircaseOfEqualStepsIsOneStraightSide) {
  // A triangle whose slanted side steps 3 right, 1 down, six times.
  std::vector<std::uint8_t> chain;
  for (int i = 0; i < 6; ++i) {
    chain.insert(chain.end(), 3, kRight);
    chain.push_back(kDown);
  }
  chain.insert(chain.end(), 18, kLeft);
  chain.insert(chain.end(), 6, kUp);
  const auto polygon = ChainToPolygon(chain, 100, 0.3, 0.7);
  ASSERT_GE(polygon.size(), 4u);
  EXPECT_LE(polygon.size(), 5u);
  EXPECT_EQ(polygon.front(), (Point{0, 0}));
  EXPECT_EQ(polygon.back(), (Point{0, 0}));
}

TEST(ChainToPolygon, APolygonOfTooManyVerticesIsDropped) {
  // A comb: every tooth adds corners.
  std::vector<std::uint8_t> chain;
  for (int i = 0; i < 40; ++i) {
    chain.insert(chain.end(), {kRight, kRight, kDown, kDown, kDown, kRight, kRight, kUp, kUp, kUp});
  }
  chain.insert(chain.end(), 5, kDown);
  chain.insert(chain.end(), 160, kLeft);
  chain.insert(chain.end(), 5, kUp);
  EXPECT_TRUE(ChainToPolygon(chain, 100, 0.3, 0.7).empty());
  EXPECT_FALSE(ChainToPolygon(chain, 1000, 0.3, 0.7).empty());
}

TEST(TraceContours, BlankGivesNothingAndFullInkGivesOneObjectOfTheWholeImage) {
  EXPECT_TRUE(TraceContours(GreyImage(40, 30), 0.3, 0.7).empty());
  EXPECT_TRUE(TraceContours(GreyImage(0, 30), 0.3, 0.7).empty());

  const auto full = TraceContours(Filled(40, 30, 0, 0, 40, 30), 0.3, 0.7);
  ASSERT_EQ(full.size(), 1u);
  // Corner coordinates: the box of pixels 0..39 runs from corner 1 to corner 41.
  EXPECT_EQ(full[0]->Left, 1);
  EXPECT_EQ(full[0]->Top, 1);
  EXPECT_EQ(full[0]->Right, 41);
  EXPECT_EQ(full[0]->Bottom, 31);
  EXPECT_TRUE(full[0]->IsOuter);

  // Larger than a character can be: dropped.
  EXPECT_TRUE(TraceContours(Filled(160, 30, 0, 0, 160, 30), 0.3, 0.7).empty());
}

TEST(TraceContours, InkAtTheBorderIsClosedAlongIt) {
  const auto objects = TraceContours(Filled(30, 30, 20, 5, 30, 25), 0.3, 0.7);
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0]->Right, 31);
  EXPECT_EQ(objects[0]->Right - objects[0]->Left, 10);
}

TEST(TraceContours, InkTouchingAtACornerIsFollowedAsOneOuterContour) {
  const auto objects = TraceContours(Picture({
                                         "..........",
                                         ".####.....",
                                         ".####.....",
                                         ".####.....",
                                         ".....####.",
                                         ".....####.",
                                         ".....####.",
                                         "..........",
                                     }),
                                     0.3, 0.7);
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0]->Right - objects[0]->Left, 8);
  EXPECT_EQ(objects[0]->Bottom - objects[0]->Top, 6);
}

TEST(TraceContours, HolesBelongToTheObjectsAroundThemAndTinyHolesAreDropped) {
  GreyImage ring = Filled(40, 40, 5, 5, 30, 35);
  for (int y = 10; y < 20; ++y)
    for (int x = 10; x < 20; ++x) ring.At(x, y) = kPaper;  // a hole of 10 × 10
  ring.At(22, 27) = kPaper;                               // a hole of one pixel
  const auto objects = TraceContours(ring, 0.3, 0.7);
  ASSERT_EQ(objects.size(), 2u);
  const MirleGeoObject& outer = *objects[0];
  const MirleGeoObject& hole = *objects[1];
  EXPECT_TRUE(outer.IsOuter);
  EXPECT_FALSE(hole.IsOuter);
  EXPECT_TRUE(hole.IsValid);
  ASSERT_EQ(outer.Holes.size(), 1u);
  EXPECT_EQ(outer.Holes[0], &hole);
  EXPECT_EQ(hole.Right - hole.Left, 10);
}

TEST(GeoObject, SizeAndShapeChecks) {
  struct Case {
    int w, h;
    bool valid, shaped;
  } cases[] = {
      {20, 35, true, true},    // a MICR digit at 300 dpi
      {12, 35, true, true},    // narrow, but a third of the height
      {11, 35, true, false},   // narrower than a third
      {36, 35, true, false},   // wider than high
      {10, 22, true, false},   // too short for a character
      {20, 56, true, false},   // too tall
      {1, 30, false, false},   // too thin
      {5, 2, false, false},    // too flat
      {4, 3, false, false},    // too small an area
      {150, 34, false, false}, // too large an area
  };
  for (const auto& c : cases) {
    MirleGeoObject o = BoxObject(0, 0, c.w, c.h);
    o.CheckSize();
    EXPECT_EQ(o.IsValid, c.valid) << c.w << "x" << c.h;
    if (c.valid) {
      EXPECT_EQ(o.IsShaped, c.shaped) << c.w << "x" << c.h;
    }
  }
}

TEST(GeoObject, ShapeFeaturesOfARectangleAndATriangle) {
  MirleGeoObject rect = BoxObject(0, 0, 20, 30);
  rect.ComputeShape();
  EXPECT_FLOAT_EQ(rect.Perimeter, 100);
  EXPECT_FLOAT_EQ(rect.PerimeterRatio, 1);
  EXPECT_FLOAT_EQ(rect.Area, 600);
  EXPECT_DOUBLE_EQ(rect.Extent, 1);

  MirleGeoObject triangle;
  triangle.SetPoints({{0, 0}, {30, 40}, {0, 40}, {0, 0}});
  triangle.ComputeShape();
  EXPECT_FLOAT_EQ(triangle.Perimeter, 120);
  EXPECT_DOUBLE_EQ(triangle.Extent, 0.5);
}

TEST(GeoObject, ZoneDensitiesAndSums) {
  // Ink in the left half of a 20 × 25 box whose pixels start at (5, 5).
  const GreyImage image = Filled(40, 40, 5, 5, 15, 30);
  MirleGeoObject o = BoxObject(6, 6, 20, 25);
  o.ComputeZoneDensities(image, kInk);
  o.ComputeZoneSums();
  for (int row = 0; row < 5; ++row) {
    EXPECT_FLOAT_EQ(o.ZoneDensities[0 * 5 + row], 1);
    EXPECT_FLOAT_EQ(o.ZoneDensities[1 * 5 + row], 1);
    EXPECT_FLOAT_EQ(o.ZoneDensities[2 * 5 + row], 0);
    EXPECT_FLOAT_EQ(o.ZoneDensities[3 * 5 + row], 0);
  }
  EXPECT_FLOAT_EQ(o.ZoneSums[0], 2);  // top band: two full zones
  EXPECT_FLOAT_EQ(o.ZoneSums[3], 3);  // left column, upper part
  EXPECT_FLOAT_EQ(o.ZoneSums[6], 0);  // right column, lower part

  // A 2 × 3 box: zones narrower than a pixel. A zone that starts and ends
  // inside one pixel counts that pixel from the zone's start to its edge.
  const GreyImage dot = Filled(4, 4, 0, 0, 2, 3);
  MirleGeoObject small = BoxObject(1, 1, 2, 3);
  small.ComputeZoneDensities(dot, kInk);
  // Column 0 spans x 0..0.5; row 2 spans y 1.2..1.8 and counts 2 - 1.2 = 0.8 of pixel row 1.
  EXPECT_NEAR(small.ZoneDensities[0 * 5 + 2], (0.5 * 0.8) / (0.5 * 0.6), 1e-5);
  EXPECT_NEAR(small.ZoneDensities[0 * 5 + 0], 1, 1e-5);
}

TEST(ExtractObjects, FeaturesOnlyForValidOuterObjectsOfAnEnabledImage) {
  MirleImage image;
  image.map = Filled(40, 40, 5, 5, 25, 35);
  EXPECT_TRUE(ExtractObjects(image).empty());
  image.Enabled = true;
  const auto objects = ExtractObjects(image);
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_FLOAT_EQ(objects[0]->PerimeterRatio, 1);
  EXPECT_FLOAT_EQ(objects[0]->ZoneDensities[7], 1);
  EXPECT_FLOAT_EQ(objects[0]->ZoneSums[1], 4);
}

}  // namespace
}  // namespace mirle
