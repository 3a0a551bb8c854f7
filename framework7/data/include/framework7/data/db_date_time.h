// The desktop database keeps dates as local-time ISO text
// ("yyyy-mm-dd hh:nn:ss", what datetime('now','localtime') writes); these
// convert it to and from the platform's date-time values.
#pragma once
#include <string>

#include "delphi/date_time.h"

namespace fw7 {

// Whole seconds, rounded to the nearest.
std::string DbDateTimeText(delphi::TDateTime value);
// "yyyy-mm-dd", optionally followed by " hh:nn", ":ss" and ".fff" (or "T" in
// place of the blank). False for anything else, a date or time out of range
// included; value is then unchanged.
bool TryDbTextToDateTime(const std::string& text, delphi::TDateTime& value);

}  // namespace fw7
