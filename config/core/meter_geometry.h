// The savings meter's arithmetic: needle angle, knob place and labels for a
// level, and the level that a needle release, a knob drag or a click on the
// slide bar gives. Coordinates are those of the meter face (450 x 280) and of
// the slide view; angles of the needle turn it clockwise from pointing left.
#pragma once
#include <optional>
#include <string>

namespace sparlo_config {

constexpr int kGaugeMinimum = 0;
constexpr int kGaugeMaximum = 75;
constexpr int kMeterFaceWidth = 450;
constexpr int kMeterFaceHeight = 280;
// Where a release measures its angle from (y grows downwards here).
constexpr double kMeterCentreX = 225;
constexpr double kMeterCentreY = 223;

// The gauge keeps its position inside 0..75.
int LimitToGauge(int position);

// Degrees: 4 at 0, 158 at 75.
double NeedleAngle(int position);
// "25%" for the label beside the gauge.
std::string PositionLabel(int position);
// "05%" under the knob; empty at either end.
std::string KnobLabel(int position);

// The level for a needle released at (x, y): the angle above the centre line
// maps 0..pi to 75..0; below it the left half gives 0, the right half 75, and
// within 5 pixels of the centre the level is 75.
int NeedleReleasePosition(double x, double y);

// The knob's centre runs between these x positions of the slide view.
struct SlideLimits {
  int left = 0;
  int right = 0;
};
SlideLimits SlideLimitsOf(int viewWidth, int barWidth);
int KnobX(int position, SlideLimits limits);
// The level while the knob is dragged to x (held inside the limits).
int KnobDragPosition(double x, SlideLimits limits);
// A single click on the bar steps one knob notch towards x when x is near
// enough; nothing farther away.
std::optional<int> BarClickPosition(double x, double knobX, SlideLimits limits);
// A double click jumps to x when it is near enough.
std::optional<int> BarDoubleClickPosition(double x, double knobX, SlideLimits limits);

}  // namespace sparlo_config
