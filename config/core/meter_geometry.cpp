/*
 * Converts gauge levels 0..75 into needle angles, knob x positions and labels, and converts
 * pointer positions on the meter face or the slide bar back into levels. The slide functions all
 * take the SlideLimits that SlideLimitsOf derives from the view and bar widths. PositionOfKnobX is
 * the inverse of KnobX, and each pointer-to-level path clamps its input or its result, so it
 * returns a level inside 0..75.
 */
#include "meter_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace sparlo_config {

namespace {

constexpr int kRange = kGaugeMaximum - kGaugeMinimum;

// Rounding to nearest with ties to even, as the meter has always rounded.
int RoundEven(double v) { return int(std::nearbyint(v)); }

// Divides by the slide width, so the two limits must differ. With limits 100..250, x = 175 gives
// 75 * 75 / 150 = 37.5, which rounds to 38.
int PositionOfKnobX(double x, SlideLimits l) { return RoundEven((x - l.left) * kRange / (l.right - l.left)); }

}  // namespace

int LimitToGauge(int position) { return std::clamp(position, kGaugeMinimum, kGaugeMaximum); }

double NeedleAngle(int position) {
  double a = 364.0 - position * 206.0 / kRange;
  // Only levels 0 and 1 pass 360. Level 1 gives 361.25, which becomes 1.25. Level 2 gives 358.51
  // and is kept.
  if (a >= 360) a -= 360;
  return a;
}

std::string PositionLabel(int position) { return std::to_string(position) + "%"; }

std::string KnobLabel(int position) {
  if (position == kGaugeMinimum || position == kGaugeMaximum) return "";
  char text[16];
  // %02d pads single digits, so 5 becomes "05%".
  std::snprintf(text, sizeof text, "%02d%%", position);
  return text;
}

int NeedleReleasePosition(double x, double y) {
  const double pi = std::numbers::pi;
  const double dx = x - kMeterCentreX;
  // Flips y so that points above the centre have a positive dy.
  const double dy = kMeterCentreY - y;
  const double r = std::sqrt(dx * dx + dy * dy);
  double angle = -1000;
  if (r >= 5) {
    // Rounding can push dx / r slightly past ±1, and acos is only defined inside that range.
    const double c = std::clamp(dx / r, -1.0, 1.0);
    angle = dy >= 0 ? std::acos(c) : 2 * pi - std::acos(c);
  }
  // Below the centre line, the lower-left quarter pins to pi (level 0) and the lower-right to 0
  // (level 75).
  if (angle > pi) angle = angle < 3 * pi / 2 ? pi : 0;
  // An angle of pi/2 (straight up) gives 75 - floor(37.5) = 38.
  const double position = kGaugeMaximum - std::floor(kRange * angle / pi);
  return LimitToGauge(int(std::clamp(position, -1e6, 1e6)));
}

SlideLimits SlideLimitsOf(int viewWidth, int barWidth) {
  // A view of 600 and a bar of 400 give the limits 175..419.
  return {int(std::floor(viewWidth / 2.0 - barWidth / 2.0)) + 75, int(std::floor(viewWidth / 2.0 + barWidth / 2.0)) - 81};
}

int KnobX(int position, SlideLimits limits) {
  // With limits 175..419, level 25 gives 25 * 244 / 75 = 81.33, so the knob sits at 256.
  return limits.left + RoundEven(double(position) * (limits.right - limits.left) / kRange);
}

int KnobDragPosition(double x, SlideLimits limits) {
  return PositionOfKnobX(std::clamp(x, double(limits.left), double(limits.right)), limits);
}

std::optional<int> BarClickPosition(double x, double knobX, SlideLimits limits) {
  const int knob = RoundEven(knobX);
  // A click exactly on the knob counts as right of it. With the knob at 256 and limits 175..419,
  // the click moves the knob to 261, which gives level 26.
  if (x >= knobX && x <= limits.right + 35) return PositionOfKnobX(std::min(limits.right, knob + 5), limits);
  // The left margin is 45 pixels; the right margin is 35.
  if (x < knobX && x >= limits.left - 45) return PositionOfKnobX(std::max(knob - 5, limits.left), limits);
  return std::nullopt;
}

std::optional<int> BarDoubleClickPosition(double x, double knobX, SlideLimits limits) {
  // A double click exactly on knobX gives no level.
  if (x < knobX && x >= limits.left - 45) return PositionOfKnobX(std::max(x, double(limits.left)), limits);
  if (x > knobX && x <= limits.right + 35) return PositionOfKnobX(std::min(double(limits.right), x), limits);
  return std::nullopt;
}

}  // namespace sparlo_config
