/*
 * Converts between TDateTime values and "YYYY-MM-DD hh:mm:ss" text, formatting to whole seconds
 * and parsing with full field validation.
 */
#include "framework7/data/db_date_time.h"

#include <cmath>
#include <cstdio>

namespace fw7 {

namespace {

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // m must be 1 to 12; TryDbTextToDateTime checks mo before calling this, because the || chain
  // stops early.
  return m == 2 && IsLeapYear(y) ? 29 : days[m - 1];
}

// Reads exactly `digits` decimal digits at text[i].
bool Number(const std::string& text, std::size_t& i, int digits, int& value) {
  // Exactly the given count of digits is needed, so "7" fails where two digits are expected.
  if (i + digits > text.size()) return false;
  value = 0;
  for (int k = 0; k < digits; ++k, ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

bool Expect(const std::string& text, std::size_t& i, char c) {
  if (i >= text.size() || text[i] != c) return false;
  ++i;
  return true;
}

}  // namespace

std::string DbDateTimeText(delphi::TDateTime value) {
  // Rounding to whole seconds before the split means a time within half a second of midnight rolls
  // into the next day instead of printing 24:00:00; floor keeps the split correct for negative
  // values.
  const double seconds = std::round(value * 86400.0);
  const double day = std::floor(seconds / 86400.0);
  // For value 1.5, seconds is 129600, day is 1 and secondOfDay is 43200, which prints as 12:00:00.
  const long secondOfDay = long(seconds - day * 86400.0);
  int y, m, d;
  delphi::DecodeDate(day, y, m, d);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02ld:%02ld:%02ld", y, m, d, secondOfDay / 3600,
                secondOfDay / 60 % 60, secondOfDay % 60);
  return text;
}

bool TryDbTextToDateTime(const std::string& text, delphi::TDateTime& value) {
  std::size_t i = 0;
  int y, mo, d, h = 0, mi = 0, s = 0, ms = 0;
  if (!Number(text, i, 4, y) || !Expect(text, i, '-') || !Number(text, i, 2, mo) || !Expect(text, i, '-') ||
      !Number(text, i, 2, d))
    return false;
  // Day 30 in month 2 is rejected here, and day 29 is allowed only in leap years.
  if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo)) return false;
  if (i < text.size()) {
    if (text[i] != ' ' && text[i] != 'T') return false;
    ++i;
    if (!Number(text, i, 2, h) || !Expect(text, i, ':') || !Number(text, i, 2, mi)) return false;
    if (i < text.size() && (!Expect(text, i, ':') || !Number(text, i, 2, s))) return false;
    // Milliseconds need exactly three digits and may follow only after seconds; a 'T' may replace
    // the space, and minutes are required once a time starts.
    if (i < text.size() && (!Expect(text, i, '.') || !Number(text, i, 3, ms))) return false;
    if (i != text.size() || h > 23 || mi > 59 || s > 59) return false;
  }
  value = delphi::EncodeDateTime(y, mo, d, h, mi, s, ms);
  return true;
}

}  // namespace fw7
