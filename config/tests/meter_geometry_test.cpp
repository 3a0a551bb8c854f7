#include "meter_geometry.h"

#include <gtest/gtest.h>

#include <optional>

using namespace sparlo_config;

namespace {

TEST(MeterGeometry, NeedleAngleAndLabelsFollowTheLevel) {
  struct Case {
    int position;
    double angle;
    const char* label;
    const char* knobLabel;
  };
  for (const Case& c : {Case{0, 4, "0%", ""}, Case{1, 1.2533, "1%", "01%"}, Case{5, 350.2667, "5%", "05%"},
                        Case{25, 295.3333, "25%", "25%"}, Case{74, 160.7467, "74%", "74%"}, Case{75, 158, "75%", ""}}) {
    SCOPED_TRACE(c.position);
    EXPECT_NEAR(NeedleAngle(c.position), c.angle, 1e-3);
    EXPECT_EQ(PositionLabel(c.position), c.label);
    EXPECT_EQ(KnobLabel(c.position), c.knobLabel);
  }
}

TEST(MeterGeometry, ANeedleReleaseMapsItsAngleAboveTheCentreLine) {
  struct Case {
    double x, y;
    int position;
  };
  for (const Case& c : {Case{125, 223, 0},      // left on the centre line
                        Case{125, 123, 19},     // up and left: 3/4 pi
                        Case{225, 100, 38},     // straight up
                        Case{325, 223, 75},     // right
                        Case{125, 300, 0},      // below the line on the left
                        Case{325, 300, 75},     // below the line on the right
                        Case{224, 400, 0},      // just left of straight down
                        Case{226, 400, 75},     // just right of it
                        Case{227, 224, 75}}) {  // within 5 pixels of the centre
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(NeedleReleasePosition(c.x, c.y), c.position);
  }
}

TEST(MeterGeometry, TheKnobRunsBetweenItsLimitsAndDragsStopAtTheEnds) {
  const SlideLimits l = SlideLimitsOf(561, 561);
  EXPECT_EQ(l.left, 75);
  EXPECT_EQ(l.right, 480);
  EXPECT_EQ(KnobX(0, l), 75);
  EXPECT_EQ(KnobX(25, l), 210);
  EXPECT_EQ(KnobX(75, l), 480);
  EXPECT_EQ(KnobDragPosition(-50, l), 0);
  EXPECT_EQ(KnobDragPosition(210, l), 25);
  EXPECT_EQ(KnobDragPosition(5000, l), 75);
  // A bar narrower than its view is centred: the limits move in with it.
  EXPECT_EQ(SlideLimitsOf(561, 401).left, 155);
  EXPECT_EQ(SlideLimitsOf(561, 401).right, 400);
}

TEST(MeterGeometry, ClicksOnTheBarStepAndDoubleClicksJumpWhenNearEnough) {
  const SlideLimits l = SlideLimitsOf(561, 561);  // 75 .. 480
  struct Case {
    double x, knob;
    std::optional<int> click, doubleClick;
  };
  for (const Case& c : {Case{300, 210, 26, 42},
                        Case{100, 210, 24, 5},
                        Case{515, 210, 26, 75},                    // R + 35: still near
                        Case{516, 210, std::nullopt, std::nullopt},  // beyond it
                        Case{30, 210, 24, 0},                      // L - 45: still near
                        Case{29, 210, std::nullopt, std::nullopt},
                        Case{490, 480, 75, 75},                    // at the right end already
                        Case{60, 75, 0, 0}}) {                     // at the left end already
    SCOPED_TRACE(testing::Message() << c.x << " knob " << c.knob);
    EXPECT_EQ(BarClickPosition(c.x, c.knob, l), c.click);
    EXPECT_EQ(BarDoubleClickPosition(c.x, c.knob, l), c.doubleClick);
  }
}

}  // namespace
