// One candidate area: which lines are taken for the MICR line, the text read
// from them, the box, and the classifier's start and stop around the search.
#include "micr_line.h"

#include <gtest/gtest.h>

#include "fake_classifier.h"
#include "synthetic_check.h"

namespace mirle {
namespace {

constexpr int kDpi = 300;

// A candidate-sized image (5 by 0.625 inches) with a line of MICR characters.
GreyImage LineImage(std::string_view code, bool upsideDown = false) {
  checktest::Page page;
  page.width = 5;
  page.height = 0.625;
  checktest::AddMicrLine(page, 0.3, 0.32, code, upsideDown, {0, 0, page.width, page.height});
  return checktest::Raster(page, kDpi);
}

PixelBox InkBox(const GreyImage& image) {
  PixelBox box{image.width, image.height, -1, -1};
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (image.At(x, y) == kInk) box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y)};
  return box;
}

TEST(RecognizeMicrRegion, TakesARegularLineOfMoreThanNineCharactersWithTwoTransitSymbols) {
  struct Case {
    std::string_view code;
    bool found;
  } cases[] = {
      {"A12345 67890A", true},
      {"A123456789A", false},     // 9 characters
      {"A1234567890A", false},    // text of exactly 12: 10 characters and 2 symbols
      {"A1234567890AD", true},    // 13 with a dash symbol
      {"A12345 67890C", false},   // one transit symbol only
      {"B12345 67890B", false},   // amount symbols
      {"C0012C A123456780A 9876543210C", true},
  };
  for (const auto& c : cases) {
    checktest::FakeClassifier classifier;
    const auto box = RecognizeMicrRegion(LineImage(c.code), false, classifier);
    EXPECT_EQ(box.has_value(), c.found) << c.code;
    EXPECT_EQ(classifier.starts, 1);
    EXPECT_EQ(classifier.stops, 1);
  }
}

TEST(RecognizeMicrRegion, TheBoxIsThePixelsOfTheLineAlsoWhenSearchedUpsideDown) {
  checktest::FakeClassifier classifier;
  const GreyImage upright = LineImage(checktest::kCodeLine);
  const auto box = RecognizeMicrRegion(upright, false, classifier);
  ASSERT_TRUE(box);
  EXPECT_EQ(*box, InkBox(upright));

  // The same line printed upside down: found in the turned image, given in the unturned one.
  const GreyImage turned = LineImage(checktest::kCodeLine, true);
  const auto turnedBox = RecognizeMicrRegion(turned, true, classifier);
  ASSERT_TRUE(turnedBox);
  EXPECT_EQ(*turnedBox, InkBox(turned));
  // An upside-down line is no MICR line to an upright search.
  EXPECT_FALSE(RecognizeMicrRegion(turned, false, classifier));
}

TEST(RecognizeMicrRegion, TheClassifierIsStoppedWhateverTheOutcome) {
  checktest::FakeClassifier failsToStart;
  failsToStart.failStart = true;
  EXPECT_THROW(RecognizeMicrRegion(LineImage(checktest::kCodeLine), false, failsToStart), MirleException);
  EXPECT_EQ(failsToStart.stops, 1);

  checktest::FakeClassifier failsToClassify;
  failsToClassify.failClassify = true;
  EXPECT_THROW(RecognizeMicrRegion(LineImage(checktest::kCodeLine), false, failsToClassify), MirleException);
  EXPECT_EQ(failsToClassify.stops, 1);

  checktest::FakeClassifier empty;
  EXPECT_FALSE(RecognizeMicrRegion(GreyImage(0, 40), false, empty));
  EXPECT_EQ(empty.starts, 1);
  EXPECT_EQ(empty.stops, 1);
}

TEST(FindMicrLine, AsksTheClassifierOnceForEachCharacterOfTheLine) {
  checktest::FakeClassifier classifier;
  ASSERT_TRUE(RecognizeMicrRegion(LineImage(checktest::kCodeLine), false, classifier));
  EXPECT_EQ(classifier.classified, 23);  // the digits; symbols are named by their parts
}

// A character's text from the classifier's answer and its holes.
TEST(GeoObjectRecognize, HolesAndTheClassifierDecide) {
  auto recognize = [](int holes, float holeCenterY, double extent, float perimeterRatio, int winner,
                      std::vector<std::pair<int, float>> scores) {
    MirleGeoObject character, hole;
    character.CenterY = 15;
    hole.CenterY = holeCenterY;
    character.Holes.assign(std::size_t(holes), &hole);
    character.Extent = extent;
    character.PerimeterRatio = perimeterRatio;
    checktest::FakeClassifier classifier;
    classifier.winner = winner;
    for (auto [c, s] : scores) classifier.scores[std::size_t(c)] = s;
    character.Recognize(classifier);
    return character.Text;
  };
  EXPECT_EQ(recognize(0, 0, 0.5, 1, 4, {{4, 0.9f}}), "3");
  EXPECT_EQ(recognize(0, 0, 0.5, 1, 0, {}), "?");
  // "0" needs a hole: the runner-up (first of equal scores) is taken, or "?" when none reaches 0.5.
  EXPECT_EQ(recognize(0, 0, 0.5, 1, 1, {{1, 0.9f}, {3, 0.7f}, {5, 0.7f}, {2, 0.6f}}), "2");
  EXPECT_EQ(recognize(0, 0, 0.5, 1, 1, {{1, 0.9f}, {3, 0.4f}}), "?");
  EXPECT_EQ(recognize(0, 0, 0.5, 1, 11, {{11, 0.8f}, {2, 0.6f}}), "1");  // "&" needs several parts
  EXPECT_EQ(recognize(1, 10, 0.8, 1, 2, {{2, 0.9f}}), "0");
  EXPECT_EQ(recognize(1, 20, 0.6, 1, 2, {{2, 0.9f}}), "6");  // hole lower than the centre
  EXPECT_EQ(recognize(1, 10, 0.6, 1, 2, {{2, 0.9f}}), "9");
  EXPECT_EQ(recognize(2, 10, 0.6, 1.2f, 0, {}), "8");
  EXPECT_EQ(recognize(2, 10, 0.6, 1.3f, 0, {}), "");
  EXPECT_EQ(recognize(3, 10, 0.6, 1, 0, {}), "");
}

}  // namespace
}  // namespace mirle
