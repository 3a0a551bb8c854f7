/*
 * Converts lengths held as integer hundredths of a millimetre to and from a chosen display unit,
 * and formats and parses their text. UnitSize gives each unit's size in hundredths of a
 * millimetre; ToUnit divides by it, and FromUnit multiplies by it and rounds. The default unit and
 * the screen resolution used for pixels are each read once and then cached for the rest of the
 * process. Unit names and symbols are looked up by the enumeration's ordinal.
 */
#include "framework7/rtl/measurements.h"

#include <cmath>

#include "delphi/conversions.h"
#include "framework7/rtl/exceptions.h"
#include "delphi/format.h"
#include "framework7/rtl/globalization.h"
#include "framework7/rtl/os_services.h"
#include "framework7/rtl/resources.h"
#include "delphi/text_utils.h"
#include "framework7/rtl/platform_rtl.h"
#include "framework7/rtl/type_info.h"

namespace fw7 {

namespace {

TMeasurement DefaultMeasurement() {
  // A zero measurement system from the current culture selects millimetres, and any other value
  // selects inches.
  static const TMeasurement m =
      CCultureInfo::Current().MeasurementSystem() == 0 ? TMeasurement::msMillimeter : TMeasurement::msInch;
  return m;
}

double PixelsPerInch() {
  // Read on first use only, so later resolution changes do not affect pixel conversions.
  static const double p = OsServices().ScreenPixelsPerInchY();
  return p;
}

// Hundredths of a millimetre in one unit.
double UnitSize(TMeasurement m) {
  switch (m) {
    case TMeasurement::msMillimeter: return 100;
    case TMeasurement::msCentimeter: return 1000;
    case TMeasurement::msInch: return 2540;
    case TMeasurement::msPoint: return 2540.0 / 72;
    case TMeasurement::msPica: return 30480.0 / 72;
    case TMeasurement::msPixel: return 2540 / PixelsPerInch();
    case TMeasurement::msTwip: return 2540.0 / 1440;
  }
  // Reached only for a value outside the enumeration, which is then treated as millimetres.
  return 100;
}

bool KnownUnit(TMeasurement m) {
  return int(m) >= int(TMeasurement::msMillimeter) && int(m) <= int(TMeasurement::msTwip);
}

}  // namespace

CMeasurementSystem::CMeasurementSystem() : Measurement(DefaultMeasurement()) {}

const TPropertyList& CMeasurementSystem::PublishedProperties() {
  static const TTypeInfo type{TTypeKind::tkEnumeration,
                              "TMeasurement",
                              {"msMillimeter", "msCentimeter", "msInch", "msPoint", "msPica", "msPixel", "msTwip"}};
  static const TPropertyList list =
      TPropertyTable<CMeasurementSystem>(CPersistent::PublishedProperties())
          .Ordinal("Measurement", type, &CMeasurementSystem::GetMeasurement, &CMeasurementSystem::SetMeasurement);
  return list;
}

// A unit outside the table (a stored value from elsewhere) has no name.
std::string CMeasurementSystem::UnitName(TMeasurement m) {
  // Indexed by the ordinal, so the order must match the TMeasurement names listed in
  // PublishedProperties.
  static const char* const names[] = {res::SMillimeters, res::SCentimeters, res::SInches, res::SPoints,
                                      res::SPicas,       res::SPixels,      res::STwips};
  return KnownUnit(m) ? names[int(m)] : "";
}

std::string CMeasurementSystem::UnitSymbol(TMeasurement m) {
  static const char* const symbols[] = {"mm", "cm", "\"", "pt", "pc", "px", "twip"};
  return KnownUnit(m) ? symbols[int(m)] : "";
}

// Point, pica, pixel and twip multiply before dividing instead of dividing by a fractional
// UnitSize. Example: 2540 hundredths is 1 inch, 72 points or 1440 twips.
double CMeasurementSystem::ToUnit(std::int32_t value) const {
  switch (Measurement) {
    case TMeasurement::msPoint: return value * 72.0 / 2540;
    case TMeasurement::msPica: return value * 72.0 / 30480;
    case TMeasurement::msPixel: return value * PixelsPerInch() / 2540;
    case TMeasurement::msTwip: return value * 1440.0 / 2540;
    default: return value / UnitSize(Measurement);
  }
}

std::int32_t CMeasurementSystem::FromUnit(double x) const {
  // Example: 1.5 inches is 1.5 * 2540 = 3810, while 0.125 mm gives 12.5, which rounds down to 12.
  const double v = std::nearbyint(x * UnitSize(Measurement));  // ties to even
  // The negated range test also rejects NaN, so a NaN, infinite or out-of-range product raises a
  // conversion error that shows x.
  if (!(v >= INT32_MIN && v <= INT32_MAX)) throw CConvertException(Format(res::SInvalidNumber, FloatToStr(x)));
  return std::int32_t(v);
}

std::string CMeasurementSystem::FormatValue(std::int32_t value) const {
  return FloatToStrGeneral(ToUnit(value), 3) + " " + UnitSymbol(Measurement);
}

// Returns the leading run of digits, signs, commas and dots after trimming, e.g. "12.5 mm" gives
// "12.5". Any unit suffix is dropped and is not checked against Measurement.
std::string CMeasurementSystem::ExtractNumber(const std::string& text) {
  const std::string t = Trim(text);
  std::size_t n = 0;
  while (n < t.size() && ((t[n] >= '0' && t[n] <= '9') || t[n] == '+' || t[n] == ',' || t[n] == '-' || t[n] == '.'))
    ++n;
  return t.substr(0, n);
}

bool CMeasurementSystem::IsNumber(const std::string& text) {
  double v;
  const std::string n = ExtractNumber(text);
  return !n.empty() && TryStrToFloat(n, v);
}

// Raises a conversion error naming the whole input text when no number can be read from its start.
double CMeasurementSystem::ParseValue(const std::string& text) {
  double v;
  if (!IsNumber(text) || !TryStrToFloat(ExtractNumber(text), v))
    throw CConvertException(Format(res::SInvalidNumber, text));
  return v;
}

void CMeasurementSystem::Assign(const TPersistent* source) {
  if (const auto* m = dynamic_cast<const CMeasurementSystem*>(source)) {
    Measurement = m->Measurement;
    return;
  }
  CPersistent::Assign(source);
}

}  // namespace fw7
