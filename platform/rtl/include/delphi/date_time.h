// Dates and times as the platform keeps them: days since 30 December 1899 with
// the time of day as the fraction, and their texts in the format settings.
#pragma once
#include <string>

#include "delphi/format_settings.h"

namespace delphi {

using TDateTime = double;

TDateTime Now();
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond = 0);
// The calendar date of a value (its time of day ignored).
void DecodeDate(TDateTime value, int& year, int& month, int& day);
// 1 Monday ... 7 Sunday.
int DayOfTheWeek(TDateTime value);
// 1 for 1 January.
int DayOfTheYear(TDateTime value);
// Format tokens: d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn s ss z zzz
// am/pm a/p ampm, "/" and ":" as the settings' separators, quoted text.
std::string FormatDateTime(const std::string& format, TDateTime value, const TFormatSettings& settings = FormatSettings());
// Short date, a blank and long time.
std::string DateTimeToStr(TDateTime value, const TFormatSettings& settings = FormatSettings());
std::string DateToStr(TDateTime value, const TFormatSettings& settings = FormatSettings());
std::string TimeToStr(TDateTime value, const TFormatSettings& settings = FormatSettings());

// Two or three numbers split by the date separator, in the order the short
// date format gives (day, month, year); two numbers take the current year;
// a year of up to two digits lands in the century window
// (TwoDigitYearCenturyWindow years before the current year and on).
bool TryStrToDate(const std::string& text, TDateTime& value, const TFormatSettings& settings = FormatSettings());
// hours[:minutes[:seconds[.milliseconds]]] with the time separator and an
// optional AM/PM marker (the settings' or "AM"/"PM") before or after it.
bool TryStrToTime(const std::string& text, TDateTime& value, const TFormatSettings& settings = FormatSettings());
// A date, then optionally blanks and a time.
bool TryStrToDateTime(const std::string& text, TDateTime& value, const TFormatSettings& settings = FormatSettings());

}  // namespace delphi
