/*
 * Converts lengths stored as hundredths of a millimetre to and from display units, and parses
 * measurement text. Factors gives each unit's ratio to hundredths, with pixels depending on the
 * process-wide pixels-per-inch setting at the time of the call. ToUnit multiplies then divides,
 * and FromUnit inverts that and rounds to a 32-bit integer. Parse takes the leading number of a
 * text, treats it as being in the current unit and converts it, reporting any failure as
 * CConvertException carrying the whole text.
 */
#include "framework6/rtl/measurements.h"

#include <cmath>

#include "delphi/conversions.h"
#include "delphi/format.h"
#include "delphi/text_utils.h"
#include "framework6/rtl/exceptions.h"
#include "framework6/rtl/resources.h"

namespace fw6 {

namespace {

// Process-wide settings, shared by every measurement system rather than held per instance.
std::uint8_t defaultMeasurement = msInches;
int pixelsPerInch = 96;

// Multiplier and divisor from hundredths of a millimetre to the unit.
bool Factors(std::uint8_t unit, double& multiply, double& divide) {
  // e.g. 2540 hundredths is one inch, which gives 2540*72/2540 = 72 points or 2540*1440/2540 =
  // 1440 twips.
  switch (unit) {
    case msMillimeters: multiply = 1; divide = 100; return true;
    case msCentimeters: multiply = 1; divide = 1000; return true;
    case msInches: multiply = 1; divide = 2540; return true;
    case msPoints: multiply = 72; divide = 2540; return true;
    case msPicas: multiply = 72; divide = 30480; return true;
    case msPixels: multiply = pixelsPerInch; divide = 2540; return true;
    case msTwips: multiply = 1440; divide = 2540; return true;
    default: return false;
  }
}

[[noreturn]] void InvalidNumber(const std::string& text) {
  throw CConvertException(delphi::Format(res::SInvalidNumber, text));
}

}  // namespace

std::uint8_t DefaultMeasurement() { return defaultMeasurement; }
void SetDefaultMeasurement(std::uint8_t measurement) { defaultMeasurement = measurement; }
int ScreenPixelsPerInch() { return pixelsPerInch; }
// Zero or negative input restores 96.
void SetScreenPixelsPerInch(int ppi) { pixelsPerInch = ppi > 0 ? ppi : 96; }

void CMeasurementSystem::AssignTo(TPersistent* target) const {
  // Between two measurement systems only the unit is copied; any other target goes to the base
  // class.
  if (auto* m = dynamic_cast<CMeasurementSystem*>(target)) {
    m->measurement_ = measurement_;
    return;
  }
  CInterfacedPersistent::AssignTo(target);
}

std::string CMeasurementSystem::Abbreviation() const {
  static const char* const names[] = {"mm", "cm", "\"", "pt", "pc", "px", "twip"};
  // Indexes by measurement_, so msMillimeters to msTwips must be 0 to 6 in this order; any higher
  // value gives "".
  return measurement_ <= msTwips ? names[measurement_] : "";
}

std::string CMeasurementSystem::LongName() const {
  static const char* const names[] = {res::SMillimeters, res::SCentimeters, res::SInches, res::SPoints,
                                      res::SPicas,       res::SPixels,      res::STwips};
  return measurement_ <= msTwips ? names[measurement_] : "";
}

double CMeasurementSystem::ToUnit(double hundredths) const {
  double multiply = 1, divide = 1;
  // An unknown unit returns the value unchanged.
  if (!Factors(measurement_, multiply, divide)) return hundredths;
  return hundredths * multiply / divide;
}

std::int32_t CMeasurementSystem::FromUnit(double value) const {
  double multiply = 1, divide = 1;
  // e.g. 1.5 inches gives 1.5*2540/1 = 3810 hundredths.
  const double hundredths = Factors(measurement_, multiply, divide) ? value * divide / multiply : value;
  const double rounded = std::nearbyint(hundredths);
  // Written as a negated range test so that NaN fails too, because every comparison with NaN is
  // false.
  if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) InvalidNumber(delphi::FloatToStr(value));
  return std::int32_t(rounded);
}

std::string CMeasurementSystem::Format(double hundredths) const {
  return delphi::FloatToStrGeneral(ToUnit(hundredths), 3) + " " + Abbreviation();
}

std::string CMeasurementSystem::ExtractNumber(const std::string& text) {
  const std::string trimmed = delphi::Trim(text);
  // Keeps the leading run of digits, signs, commas and dots; e.g. " 12.5 mm" gives "12.5" and "mm"
  // gives "".
  const auto end = trimmed.find_first_not_of("0123456789+,-.");
  return end == std::string::npos ? trimmed : trimmed.substr(0, end);
}

bool CMeasurementSystem::IsNumber(const std::string& text) {
  double v = 0;
  const std::string number = ExtractNumber(text);
  return !number.empty() && delphi::TryStrToFloat(number, v);
}

std::int32_t CMeasurementSystem::Parse(const std::string& text) const {
  const std::string number = ExtractNumber(text);
  double v = 0;
  if (number.empty() || !delphi::TryStrToFloat(number, v) || !std::isfinite(v)) InvalidNumber(text);
  try {
    return FromUnit(v);
  } catch (const CConvertException&) {
    InvalidNumber(text);
  }
}

}  // namespace fw6
