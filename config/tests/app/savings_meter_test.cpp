#include "savings_meter.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include "vcl/testing/screenshot.h"

using namespace sparlo_config;

namespace {

class SavingsMeterTest : public ::testing::Test {
 protected:
  QWidget page;
  TSavingsMeter meter{&page};
  SavingsMeterTest() {
    page.resize(564, 400);
    page.show();
  }
  int Level() const { return meter.TrackBarInkLevel->value(); }
  // A point on the needle halfway along it, in the meter's coordinates.
  QPoint OnNeedle() const {
    const double a = (180 + NeedleAngle(Level())) * 3.14159265358979 / 180;
    return QPoint(int(228 + 60 * std::cos(a)), int(194 - 60 * std::sin(a)));
  }
  void DragNeedleTo(QPoint to) {
    QTest::mousePress(meter.MeterView, Qt::LeftButton, {}, OnNeedle());
    ASSERT_TRUE(meter.MeterView->DraggingNeedle());
    QTest::mouseRelease(meter.MeterView, Qt::LeftButton, {}, to);
  }
};

TEST_F(SavingsMeterTest, TheGaugeDrivesTheLabelsAndTheKnob) {
  struct Case {
    int level;
    const char* label;
    const char* knobLabel;
  };
  for (const Case& c : {Case{0, "0%", ""}, Case{5, "5%", "05%"}, Case{25, "25%", "25%"}, Case{75, "75%", ""}}) {
    meter.TrackBarInkLevel->setValue(c.level);
    EXPECT_EQ(meter.TrackBarCurrentPositionLabel->text().toStdString(), c.label);
    EXPECT_EQ(meter.CurrentSavingsLabel->text().toStdString(), c.knobLabel);
    EXPECT_EQ(meter.SlideView->KnobX(), KnobX(c.level, meter.SlideView->Limits()));
    EXPECT_EQ(meter.CurrentSavingsLabel->x(), meter.SlideView->x() + int(meter.SlideView->KnobX()) - 15);
  }
}

TEST_F(SavingsMeterTest, ANeedleReleasedBelowTheCentreLineGoesToTheNearEnd) {
  DragNeedleTo({125, 260});
  EXPECT_EQ(Level(), 0);
  DragNeedleTo({325, 260});
  EXPECT_EQ(Level(), 75);
  DragNeedleTo({225, 100});  // straight up
  EXPECT_EQ(Level(), 38);
  // A press away from the needle drags nothing.
  QTest::mousePress(meter.MeterView, Qt::LeftButton, {}, {400, 260});
  EXPECT_FALSE(meter.MeterView->DraggingNeedle());
  QTest::mouseRelease(meter.MeterView, Qt::LeftButton, {}, {400, 260});
  EXPECT_EQ(Level(), 38);
}

TEST_F(SavingsMeterTest, HoveringShowsTheActiveIconAndAClickSetsItsPreset) {
  QTest::mouseMove(meter.MeterView, {87, 60});
  EXPECT_EQ(meter.MeterView->HoveredCategory(), 2);
  vcl::testing::Screenshot(page, "config_meter_hovered_checks");
  meter.TrackBarInkLevel->setValue(60);
  QTest::mouseClick(meter.MeterView, Qt::LeftButton, {}, {87, 60});
  EXPECT_EQ(Level(), 25);
  QTest::mouseClick(meter.MeterView, Qt::LeftButton, {}, {416, 205});
  EXPECT_EQ(Level(), 75);
  QTest::mouseMove(meter.MeterView, {225, 260});
  EXPECT_EQ(meter.MeterView->HoveredCategory(), -1);
}

TEST_F(SavingsMeterTest, TheKnobDragsToEitherEndAndClicksStepIt) {
  auto* slide = meter.SlideView;
  const int y = slide->height() / 2;
  meter.TrackBarInkLevel->setValue(25);
  QTest::mousePress(slide, Qt::LeftButton, {}, {int(slide->KnobX()), y});
  QTest::mouseMove(slide, {-40, y});
  EXPECT_EQ(Level(), 0);
  QTest::mouseRelease(slide, Qt::LeftButton, {}, {900, y});
  EXPECT_EQ(Level(), 75);
  meter.TrackBarInkLevel->setValue(25);
  QTest::mouseClick(slide, Qt::LeftButton, {}, {400, y});
  EXPECT_EQ(Level(), 26);
  QTest::mouseClick(slide, Qt::LeftButton, {}, {100, y});
  EXPECT_EQ(Level(), 25);
  QTest::mouseDClick(slide, Qt::LeftButton, {}, {300, y});
  EXPECT_EQ(Level(), 42);
}

TEST_F(SavingsMeterTest, Screenshots) {
  for (int level : {0, 25, 75}) {
    meter.TrackBarInkLevel->setValue(level);
    vcl::testing::Screenshot(page, "config_meter_" + std::to_string(level));
  }
}

}  // namespace
