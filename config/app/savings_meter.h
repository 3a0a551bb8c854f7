// The savings meter of the main window: the gauge bar (the level itself),
// the round meter with its needle and seven category icons, and the slide bar
// with its knob. Every view writes the gauge; the gauge redraws the others.
#pragma once
#include <QLabel>
#include <QSlider>
#include <QWidget>

#include "meter_geometry.h"

namespace sparlo_config {

// The round meter (MeterView, 450 x 280): drag the needle, hover and click
// the category icons; each icon's tooltip names its category.
class TMeterView : public QWidget {
 public:
  explicit TMeterView(QSlider& gauge, QWidget* parent = nullptr);
  // The category whose active icon shows, -1 for none.
  int HoveredCategory() const { return hovered_; }
  bool DraggingNeedle() const { return dragging_; }

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  bool OnNeedle(QPointF p) const;
  int CategoryAt(QPointF p) const;

  QSlider& gauge_;
  bool dragging_ = false;
  int hovered_ = -1;
};

// The slide bar (SlideView, 561 x 32) and the label that follows its knob.
// It is the level's keyboard face: Tab reaches it, the arrow keys move the
// level by one, Page Up and Page Down by ten, Home and End to either end.
class TSlideView : public QWidget {
 public:
  TSlideView(QSlider& gauge, QLabel& knobLabel, QWidget* parent = nullptr);
  double KnobX() const;
  SlideLimits Limits() const;
  // Moves the knob and its label to the gauge's level.
  void Follow();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QSlider& gauge_;
  QLabel& knobLabel_;
  bool dragging_ = false;
};

// The meter's controls under the names the settings form and its scripts
// use, laid out in `parent`.
struct TSavingsMeter {
  explicit TSavingsMeter(QWidget* parent);
  QSlider* TrackBarInkLevel;
  QLabel* TrackBarCurrentPositionLabel;
  TMeterView* MeterView;
  TSlideView* SlideView;
  QLabel* CurrentSavingsLabel;
  // The gauge's change event, also run once at creation.
  void AdaptToLevel();
};


}  // namespace sparlo_config
