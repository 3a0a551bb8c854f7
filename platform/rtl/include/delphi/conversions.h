// The platform's text and number conversions, with the current format
// settings' decimal and thousand separators.
#pragma once
#include <cstdint>
#include <string>

#include "delphi/format_settings.h"

namespace delphi {

// Decimal with optional leading blanks and sign, or hexadecimal after "$";
// the whole text must convert and fit 32 bits.
bool TryStrToInt(const std::string& text, std::int32_t& value);
std::int32_t StrToInt(const std::string& text);  // EConvertError
std::int32_t StrToIntDef(const std::string& text, std::int32_t defaultValue);
// The same rules within 64 bits.
bool TryStrToInt64(const std::string& text, std::int64_t& value);
std::int64_t StrToInt64Def(const std::string& text, std::int64_t defaultValue);
std::string IntToStr(std::int64_t value);
std::string IntToHex(std::uint64_t value, int digits);

// A float with the settings' decimal separator, optional exponent, blanks
// around it allowed.
bool TryStrToFloat(const std::string& text, double& value, const TFormatSettings& settings = FormatSettings());
double StrToFloat(const std::string& text);  // EConvertError
// Up to 15 significant digits, shortest form, the settings' decimal separator.
std::string FloatToStr(double value, const TFormatSettings& settings = FormatSettings());
// "%.<precision>g" in the platform's form: fixed notation while the exponent
// allows, else d.ddE+x.
std::string FloatToStrGeneral(double value, int precision, const TFormatSettings& settings = FormatSettings());
// A format mask of the forms "#,##0.00", "0.00", "0.###": digit placeholders
// "0" (always shown) and "#" (shown when needed), one decimal point, and a
// thousand separator wherever a "," appears before it.
std::string FormatFloat(const std::string& mask, double value, const TFormatSettings& settings = FormatSettings());

}  // namespace delphi
