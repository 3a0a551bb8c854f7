// Conversion between the framework's lengths (hundredths of a millimetre)
// and display units.
#pragma once
#include <cstdint>
#include <string>

#include "framework7/rtl/classes.h"

namespace fw7 {

enum class TMeasurement { msMillimeter, msCentimeter, msInch, msPoint, msPica, msPixel, msTwip };

class CMeasurementSystem : public CPersistent {
  FW7_CLASS(CMeasurementSystem, CPersistent)

 public:
  // Starts with the process's default: millimeters for a metric culture, else inches.
  CMeasurementSystem();
  static const TPropertyList& PublishedProperties();

  TMeasurement Measurement;
  int GetMeasurement() const { return int(Measurement); }
  void SetMeasurement(int m) { Measurement = TMeasurement(m); }

  static std::string UnitName(TMeasurement m);
  static std::string UnitSymbol(TMeasurement m);

  double ToUnit(std::int32_t value) const;
  // Rounded to the nearest integer, ties to even.
  std::int32_t FromUnit(double x) const;
  // "%.3g %s".
  std::string FormatValue(std::int32_t value) const;
  static std::string ExtractNumber(const std::string& text);
  static bool IsNumber(const std::string& text);
  // CConvertException "Invalid number: '%s'".
  static double ParseValue(const std::string& text);
  std::int32_t ParseToInternal(const std::string& text) const { return FromUnit(ParseValue(text)); }
  void Assign(const TPersistent* source) override;
};

}  // namespace fw7
