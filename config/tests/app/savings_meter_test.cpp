/*
 * Tests a TSavingsMeter on a shown page, using the ink-level track bar as the value every test
 * reads back. Setting it must move the labels and the slide knob. Dragging the gauge needle,
 * clicking its category icons, dragging or clicking the slide knob and pressing keys must each
 * change it, clamped to 0 to 75. Each test builds a fresh fixture, so no level carries over
 * between tests.
 */
#include "savings_meter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>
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
    // NeedleAngle gives degrees. Adding 180 and scaling by pi/180 gives radians about the pivot at
    // (228, 194), and y is subtracted because screen y grows downward. For an angle of 0, a is pi
    // and the point is (168, 194), 60 px left of the pivot.
    const double a = (180 + NeedleAngle(Level())) * 3.14159265358979 / 180;
    return QPoint(int(228 + 60 * std::cos(a)), int(194 - 60 * std::sin(a)));
  }
  void DragNeedleTo(QPoint to) {
    QTest::mousePress(meter.MeterView, Qt::LeftButton, {}, OnNeedle());
    // A fatal failure here returns only from this helper, so the caller's later checks still run.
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
  // The knob label is empty at both ends of the range and zero-padded to two digits below 10.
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
  // Straight above the pivot is the middle of the range: half of 75 is 37.5, which comes out as
  // 38.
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
  // The icon's preset replaces the level set just before, so 60 becomes 25.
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
  // The level follows the knob while the button is still down, and a point past the left end
  // clamps to 0.
  QTest::mouseMove(slide, {-40, y});
  EXPECT_EQ(Level(), 0);
  QTest::mouseRelease(slide, Qt::LeftButton, {}, {900, y});
  EXPECT_EQ(Level(), 75);
  meter.TrackBarInkLevel->setValue(25);
  QTest::mouseClick(slide, Qt::LeftButton, {}, {400, y});
  // A click off the knob steps one unit toward the click: right of the knob goes from 25 to 26,
  // and left goes back to 25.
  EXPECT_EQ(Level(), 26);
  QTest::mouseClick(slide, Qt::LeftButton, {}, {100, y});
  EXPECT_EQ(Level(), 25);
  QTest::mouseDClick(slide, Qt::LeftButton, {}, {300, y});
  // A double click moves farther than one step, landing on 42 from 25.
  EXPECT_EQ(Level(), 42);
}

TEST_F(SavingsMeterTest, TheCategoryIconsNameTheirCategoriesInTooltips) {
  const struct {
    QPoint at;
    const char* tip;
  } cases[] = {{{27, 218}, "Photos"}, {{87, 60}, "Checks"}, {{405, 135}, "Web Pages"}, {{416, 205}, "Emails"}};
  for (const auto& c : cases) {
    QHelpEvent help(QEvent::ToolTip, c.at, meter.MeterView->mapToGlobal(c.at));
    QApplication::sendEvent(meter.MeterView, &help);
    EXPECT_EQ(QToolTip::text().toStdString(), c.tip);
  }
  QHelpEvent away(QEvent::ToolTip, {225, 150}, meter.MeterView->mapToGlobal(QPoint(225, 150)));
  QApplication::sendEvent(meter.MeterView, &away);
  EXPECT_FALSE(away.isAccepted());  // no tip away from the icons
}

// The keys reach the slide bar as the window system delivers them: to the
// window, then its focus widget.
TEST_F(SavingsMeterTest, TheKeyboardMovesTheLevelOnTheSlideBar) {
  // The page must be the active window before window-level key events reach its focus widget.
  QApplication::setActiveWindow(&page);
  meter.SlideView->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(meter.SlideView->hasFocus());
  meter.TrackBarInkLevel->setValue(25);
  // Arrows move by one, page keys by ten, and Home and End jump to the ends. A key that pushes
  // past an end leaves the level there.
  const struct {
    Qt::Key key;
    int level;
  } steps[] = {{Qt::Key_Right, 26}, {Qt::Key_Up, 27},     {Qt::Key_Left, 26}, {Qt::Key_PageUp, 36},
               {Qt::Key_PageDown, 26}, {Qt::Key_End, 75}, {Qt::Key_Right, 75}, {Qt::Key_Home, 0},
               {Qt::Key_Down, 0}};
  for (const auto& step : steps) {
    QTest::keyClick(page.windowHandle(), step.key);
    EXPECT_EQ(Level(), step.level) << step.key;
  }
  EXPECT_EQ(meter.CurrentSavingsLabel->text().toStdString(), "");
  meter.TrackBarInkLevel->setValue(40);
  vcl::testing::Screenshot(page, "config_meter_keyboard_focus");
}

TEST_F(SavingsMeterTest, Screenshots) {
  for (int level : {0, 25, 75}) {
    meter.TrackBarInkLevel->setValue(level);
    vcl::testing::Screenshot(page, "config_meter_" + std::to_string(level));
  }
}

}  // namespace
