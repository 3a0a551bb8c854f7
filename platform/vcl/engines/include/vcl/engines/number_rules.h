// The number edit's rules without the widget: range checks and their
// messages, clamping, reading the text and formatting the value. The newer
// framework compares within 0.000001, the older one exactly.
#pragma once
#include <optional>
#include <string>

#include "delphi/format_settings.h"

namespace vcl {

enum class CheckRange { None = 0, Min = 1, Max = 2, MinMax = 3 };

struct NumberRules {
  bool tolerant = true;
  CheckRange check = CheckRange::None;
  double min = 0;
  double max = 0;

  static constexpr double kTolerance = 0.000001;
  bool Below(double a, double b) const { return tolerant ? b - a > kTolerance : a < b; }
  bool Above(double a, double b) const { return tolerant ? a - b > kTolerance : a > b; }

  bool ChecksMin() const { return check == CheckRange::Min || check == CheckRange::MinMax; }
  bool ChecksMax() const { return check == CheckRange::Max || check == CheckRange::MinMax; }

  // The message for a value the check refuses; nothing when it passes.
  std::optional<std::string> RangeError(double x) const;
  // The value brought into the checked range.
  double Clamp(double x) const;
};

// "", "-" and "+" read as 0; otherwise the float conversion with the
// settings' decimal separator. Nothing when the text is not a number.
std::optional<double> ReadNumberText(const std::string& text, const delphi::TFormatSettings& settings);
// "Invalid number: '%s'"
std::string InvalidNumberMessage(const std::string& text);
// The value with the given number of decimals ("%.<decimals>f") and the
// settings' decimal separator.
std::string FormatNumber(double value, int decimals, const delphi::TFormatSettings& settings);

// The input fields' range hint: " (>= min)", " (<= max)" or " [min..max]"
// (chkMinMax with both limits; with one, that one's), empty without a check.
// A limit given as null is absent.
std::string RangeHint(CheckRange check, const std::string* minText, const std::string* maxText);

}  // namespace vcl
