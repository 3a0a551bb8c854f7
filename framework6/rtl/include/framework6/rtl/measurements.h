// The measurement system (unit KuMeasurements): lengths kept in hundredths of
// a millimetre, shown and parsed in one of seven units.
#pragma once
#include <cstdint>
#include <string>

#include "framework6/rtl/object.h"

namespace fw6 {

enum TMeasurement : std::uint8_t {
  msMillimeters = 0,
  msCentimeters = 1,
  msInches = 2,
  msPoints = 3,
  msPicas = 4,
  msPixels = 5,
  msTwips = 6,
};

// The unit new measurement systems take: inches until the framework's
// start-up reads the user's locale.
std::uint8_t DefaultMeasurement();
void SetDefaultMeasurement(std::uint8_t measurement);
// Pixels per inch for pixel lengths (96 until the start-up).
int ScreenPixelsPerInch();
void SetScreenPixelsPerInch(int ppi);

class CMeasurementSystem : public CInterfacedPersistent {
  DELPHI_CLASS(CMeasurementSystem, CInterfacedPersistent)

 public:
  CMeasurementSystem() : measurement_(DefaultMeasurement()) {}

  std::uint8_t Measurement() const { return measurement_; }
  void SetMeasurement(std::uint8_t measurement) { measurement_ = measurement; }
  void AssignTo(TPersistent* target) const override;

  std::string Abbreviation() const;
  std::string LongName() const;
  // Hundredths of a millimetre in the unit (any other index: unchanged).
  double ToUnit(double hundredths) const;
  // A value in the unit to whole hundredths, halves to even; CConvertException
  // "Invalid number: '%s'" when the result does not fit 32 bits.
  std::int32_t FromUnit(double value) const;
  // "%.3g %s": the value in the unit and the abbreviation.
  std::string Format(double hundredths) const;

  // The trimmed text up to the first character that is no digit nor one of "+,-.".
  static std::string ExtractNumber(const std::string& text);
  static bool IsNumber(const std::string& text);
  // The number at the text's start taken in the current unit; CConvertException
  // "Invalid number: '%s'" with the text when there is none or it is out of range.
  std::int32_t Parse(const std::string& text) const;

 private:
  std::uint8_t measurement_;
};

}  // namespace fw6
