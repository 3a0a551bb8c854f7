/*
 * Checks and clamps numbers against the min and max of NumberRules according to its CheckRange
 * mode, reads and writes number text with the given format settings, and builds the error messages
 * and range hints shown to users.
 */
#include "vcl/engines/number_rules.h"

#include "delphi/conversions.h"
#include "delphi/format.h"

namespace vcl {

// Returns a message only when x breaks a bound that the mode checks; None and in-range values give
// nullopt.
std::optional<std::string> NumberRules::RangeError(double x) const {
  switch (check) {
    case CheckRange::Min:
      if (Below(x, min)) return delphi::Format("'%s' must be greater than or equal '%s'", std::string("Value"), delphi::Format("%g", min));
      break;
    case CheckRange::Max:
      if (Above(x, max)) return delphi::Format("'%s' must be less than or equal '%s'", std::string("Value"), delphi::Format("%g", max));
      break;
    case CheckRange::MinMax:
      // Both bounds are printed with %g, so min 1 and max 10 give "Value is out of range [1..10]".
      if (Below(x, min) || Above(x, max)) return delphi::Format("Value is out of range [%g..%g]", min, max);
      break;
    case CheckRange::None: break;
  }
  return std::nullopt;
}

// Only the checked sides are applied, the min first and then the max.
double NumberRules::Clamp(double x) const {
  if (ChecksMin() && Below(x, min)) x = min;
  if (ChecksMax() && Above(x, max)) x = max;
  return x;
}

std::optional<double> ReadNumberText(const std::string& text, const delphi::TFormatSettings& settings) {
  // Empty or sign-only text reads as 0, so half-typed input is not an error.
  if (text.empty() || text == "-" || text == "+") return 0.0;
  double value = 0;
  if (!delphi::TryStrToFloat(text, value, settings)) return std::nullopt;
  return value;
}

std::string InvalidNumberMessage(const std::string& text) { return delphi::Format("Invalid number: '%s'", text); }

std::string FormatNumber(double value, int decimals, const delphi::TFormatSettings& settings) {
  // A negative count is treated as 0. Example: 2.5 with 2 decimals formats as "2.50", and a ','
  // separator makes it "2,50".
  const std::string format = "%." + std::to_string(decimals < 0 ? 0 : decimals) + "f";
  std::string text = delphi::Format(format.c_str(), value);
  for (char& c : text)
    if (c == '.') c = settings.DecimalSeparator;
  return text;
}

// Either text may be null. With MinMax and only minText the result is " (>= minText)", and with no
// usable text it is empty.
std::string RangeHint(CheckRange check, const std::string* minText, const std::string* maxText) {
  const bool checksMin = check == CheckRange::Min || check == CheckRange::MinMax;
  const bool checksMax = check == CheckRange::Max || check == CheckRange::MinMax;
  if (checksMin && checksMax && minText && maxText) return " [" + *minText + ".." + *maxText + "]";
  if (checksMin && minText) return " (>= " + *minText + ")";
  if (checksMax && maxText) return " (<= " + *maxText + ")";
  return {};
}

}  // namespace vcl
