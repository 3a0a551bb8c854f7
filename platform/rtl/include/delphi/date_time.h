// Dates and times as the platform keeps them: days since 30 December 1899 with
// the time of day as the fraction, and their texts in the format settings.
#pragma once
#include <string>

#include "delphi/format_settings.h"

namespace delphi {

using TDateTime = double;

TDateTime Now();
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond = 0);
// Format tokens: d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn s ss z zzz
// am/pm a/p ampm, "/" and ":" as the settings' separators, quoted text.
std::string FormatDateTime(const std::string& format, TDateTime value, const TFormatSettings& settings = FormatSettings());
// Short date, a blank and long time.
std::string DateTimeToStr(TDateTime value, const TFormatSettings& settings = FormatSettings());

}  // namespace delphi
