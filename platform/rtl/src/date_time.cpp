/*
 * Converts between TDateTime values, which count whole days plus a fraction of a day, and calendar
 * fields, formatted text and parsed text. Split is the single decoding path: it turns a value into
 * year, month, day, time and weekday, and every decode and format routine reads those parts.
 * FormatDateTime walks a format string of letter runs, quotes and markers, using the separators
 * and names in a TFormatSettings. The parsers scan date and time text with the same settings. They
 * take the field order from ShortDateFormat and fill a missing or two-digit year from the local
 * clock.
 */
#include "delphi/date_time.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>

#include "delphi/text_utils.h"

namespace delphi {

namespace {

// Days from 1970-01-01 of a civil date (proleptic Gregorian).
long DaysFromCivil(int y, int m, int d) {
  // Counts years from March so that the leap day falls last. An era is 400 years of 146097 days,
  // and 719468 shifts the count to the 1970 epoch. Example: year 1970, month 1, day 1 becomes year
  // 1969, era 4, doy 306 and doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Inverse of DaysFromCivil: day 0 yields year 1970, month 1, day 1. The era division rounds toward
// minus infinity for days before the epoch.
void CivilFromDays(long z, int& y, int& m, int& d) {
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  d = int(doy - (153 * mp + 2) / 5 + 1);
  m = int(mp < 10 ? mp + 3 : mp - 9);
  y = int(yoe + era * 400 + (m <= 2));
}

constexpr long kEpochOffset = 25569;  // 1970-01-01 as a TDateTime

struct Parts {
  int year, month, day, hour, minute, second, msec, dayOfWeek;  // dayOfWeek 0 = Sunday
};

// Floor keeps the day part right for negative values, and the fraction is rounded to whole
// milliseconds. A fraction that rounds up to a full day, such as 0.9999999999, moves to midnight
// of the next day.
Parts Split(TDateTime value) {
  double days = std::floor(value);
  long ms = std::lround((value - days) * 86400000.0);
  if (ms >= 86400000) {
    ms -= 86400000;
    days += 1;
  }
  Parts p{};
  CivilFromDays(long(days) - kEpochOffset, p.year, p.month, p.day);
  p.hour = int(ms / 3600000);
  p.minute = int(ms / 60000 % 60);
  p.second = int(ms / 1000 % 60);
  p.msec = int(ms % 1000);
  // C++ % keeps the sign of the dividend, so days before the epoch give a negative w, which is
  // moved into 0..6.
  long w = (long(days) - kEpochOffset + 4) % 7;  // 1970-01-01 was a Thursday
  p.dayOfWeek = int(w < 0 ? w + 7 : w);
  return p;
}

// Left-pads with zeros but never truncates, so Pad(7, 2) is "07" and Pad(123, 2) stays "123".
std::string Pad(int v, int width) {
  std::string s = std::to_string(v);
  return s.size() < std::size_t(width) ? std::string(std::size_t(width) - s.size(), '0') + s : s;
}

// Counts how many characters from i equal lower, ignoring ASCII case by setting bit 0x20. For
// example, "MMmmy" from 0 with 'm' gives 4.
int CountRun(const std::string& f, std::size_t i, char lower) {
  int n = 0;
  while (i + std::size_t(n) < f.size() && (f[i + std::size_t(n)] | 0x20) == lower) ++n;
  return n;
}

}  // namespace

// Fields are not checked: the time parts are summed as milliseconds over a day, so hour 24 lands
// on midnight of the next day.
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond) {
  return double(DaysFromCivil(year, month, day) + kEpochOffset) +
         (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + millisecond) / 86400000.0;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
  const Parts p = Split(value);
  year = p.year;
  month = p.month;
  day = p.day;
}

// Maps the Sunday-based index to Monday 1 through Sunday 7.
int DayOfTheWeek(TDateTime value) {
  const int w = Split(value).dayOfWeek;  // 0 = Sunday
  return w == 0 ? 7 : w;
}

int DayOfTheYear(TDateTime value) {
  const Parts p = Split(value);
  // Both encodings are midnights, so the difference is a whole day count, and January 1 gives 1.
  return int(EncodeDateTime(p.year, p.month, p.day, 0, 0, 0) - EncodeDateTime(p.year, 1, 1, 0, 0, 0)) + 1;
}

TDateTime Now() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  const int ms = int(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  static std::mutex lock;  // std::localtime shares one buffer
  std::lock_guard<std::mutex> guard(lock);
  const std::tm* tm = std::localtime(&t);
  return EncodeDateTime(tm->tm_year + 1900, tm->tm_mon + 1, tm->tm_mday, tm->tm_hour, tm->tm_min, tm->tm_sec, ms);
}

std::string FormatDateTime(const std::string& f, TDateTime value, const TFormatSettings& s) {
  const Parts p = Split(value);
  // A twelve-hour clock when the format names a marker anywhere.
  const std::string lower = LowerCase(f);
  const bool twelve = lower.find("ampm") != std::string::npos || lower.find("am/pm") != std::string::npos ||
                      lower.find("a/p") != std::string::npos;
  // Twelve-hour hours run 12, then 1..11, so hour 0 gives 12 and hour 13 gives 1.
  const int hour12 = p.hour % 12 == 0 ? 12 : p.hour % 12;
  std::string out;
  // Set after each letter run and left unchanged by separators, quotes and other literals. So the
  // "mm" in "hh:mm" and in "h mm" means minutes, while in "hh dd mm" it means the month.
  bool lastWasHour = false;
  for (std::size_t i = 0; i < f.size();) {
    const char c = f[i];
    const char l = char(c | 0x20);
    // Quoted text is copied without its quotes, and an unclosed quote runs to the end of the
    // format.
    if (c == '"' || c == '\'') {
      std::size_t end = f.find(c, i + 1);
      if (end == std::string::npos) end = f.size();
      out += f.substr(i + 1, end - i - 1);
      i = end + 1;
      continue;
    }
    if (c == '/') { out += s.DateSeparator; ++i; continue; }
    if (c == ':') { out += s.TimeSeparator; ++i; continue; }
    // "ampm" writes the settings' AM or PM string, while "am/pm" and "a/p" write fixed lowercase
    // letters.
    if (StartsText("ampm", f.substr(i))) {
      out += p.hour < 12 ? s.TimeAMString : s.TimePMString;
      i += 4;
      continue;
    }
    if (StartsText("am/pm", f.substr(i))) {
      out += p.hour < 12 ? "am" : "pm";
      i += 5;
      continue;
    }
    if (StartsText("a/p", f.substr(i))) {
      out += p.hour < 12 ? "a" : "p";
      i += 3;
      continue;
    }
    // A run of one letter in any mix of case is handled as a unit. For day five, "d" gives 5 and
    // "dd" gives 05. Three d or m letters give the short name and four or more the long name. One
    // or two y give two digits and more give four. z pads to three digits from three letters on.
    if (l == 'd' || l == 'm' || l == 'y' || l == 'h' || l == 'n' || l == 's' || l == 'z') {
      int n = CountRun(f, i, l);
      i += std::size_t(n);
      switch (l) {
        case 'd':
          if (n == 1) out += std::to_string(p.day);
          else if (n == 2) out += Pad(p.day, 2);
          else if (n == 3) out += s.ShortDayNames[std::size_t(p.dayOfWeek)];
          else out += s.LongDayNames[std::size_t(p.dayOfWeek)];
          break;
        case 'm':
          if (lastWasHour && n <= 2) out += n == 1 ? std::to_string(p.minute) : Pad(p.minute, 2);
          else if (n == 1) out += std::to_string(p.month);
          else if (n == 2) out += Pad(p.month, 2);
          else if (n == 3) out += s.ShortMonthNames[std::size_t(p.month - 1)];
          else out += s.LongMonthNames[std::size_t(p.month - 1)];
          break;
        case 'y': out += n <= 2 ? Pad(p.year % 100, 2) : Pad(p.year, 4); break;
        case 'h': {
          int h = twelve ? hour12 : p.hour;
          out += n == 1 ? std::to_string(h) : Pad(h, 2);
          break;
        }
        case 'n': out += n == 1 ? std::to_string(p.minute) : Pad(p.minute, 2); break;
        case 's': out += n == 1 ? std::to_string(p.second) : Pad(p.second, 2); break;
        case 'z': out += n < 3 ? std::to_string(p.msec) : Pad(p.msec, 3); break;
      }
      lastWasHour = l == 'h';
      continue;
    }
    out += c;
    ++i;
  }
  return out;
}

std::string DateTimeToStr(TDateTime value, const TFormatSettings& s) {
  // Joins the short date and long time formats with one space.
  return FormatDateTime(s.ShortDateFormat + " " + s.LongTimeFormat, value, s);
}

std::string DateToStr(TDateTime value, const TFormatSettings& s) { return FormatDateTime(s.ShortDateFormat, value, s); }

std::string TimeToStr(TDateTime value, const TFormatSettings& s) { return FormatDateTime(s.LongTimeFormat, value, s); }

namespace {

// Reads an unsigned number of at most `maxDigits` digits at i.
bool ScanNumber(const std::string& t, std::size_t& i, int maxDigits, int& value, int& digits) {
  // A digit beyond maxDigits makes the scan fail outright rather than stop, so "12345" fails as a
  // date field.
  value = 0;
  digits = 0;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
    if (++digits > maxDigits) return false;
    value = value * 10 + (t[i++] - '0');
  }
  return digits > 0;
}

void SkipBlanks(const std::string& t, std::size_t& i) {
  while (i < t.size() && t[i] == ' ') ++i;
}

// Accepts years 1..9999 only, with the Gregorian leap rule deciding February 29.
bool ValidDate(int y, int m, int d) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return d <= days[m - 1] + (m == 2 && leap ? 1 : 0);
}

int CurrentYear() {
  int y, m, d;
  CivilFromDays(long(std::floor(Now())) - kEpochOffset, y, m, d);
  return y;
}

// Scans a date at i; leaves i after it.
bool ScanDate(const std::string& t, std::size_t& i, TDateTime& value, const TFormatSettings& s) {
  // Field order comes from where 'y', 'm' and 'd' first appear in the short date format, and a
  // missing letter counts as the end. "d/m/yy" gives DMY, "yyyy-mm-dd" gives YMD, and any other
  // layout gives MDY.
  const std::string f = LowerCase(s.ShortDateFormat);
  const auto pos = [&](char c) { const auto p = f.find(c); return p == std::string::npos ? f.size() : p; };
  // The order of day, month and year in the short date format.
  enum { MDY, DMY, YMD } order = MDY;
  if (pos('y') < pos('m') && pos('y') < pos('d')) order = YMD;
  else if (pos('d') < pos('m')) order = DMY;
  int n[3] = {0, 0, 0}, digits[3] = {0, 0, 0};
  int count = 0;
  SkipBlanks(t, i);
  // Reads up to three numbers of at most four digits each, separated by exactly DateSeparator with
  // no blanks between them.
  for (; count < 3; ++count) {
    if (count > 0) {
      if (i >= t.size() || t[i] != s.DateSeparator) break;
      ++i;
    }
    if (!ScanNumber(t, i, 4, n[count], digits[count])) return false;
  }
  int y, m, d, yearDigits = 4;
  if (count == 3) {
    switch (order) {
      case MDY: m = n[0]; d = n[1]; y = n[2]; yearDigits = digits[2]; break;
      case DMY: d = n[0]; m = n[1]; y = n[2]; yearDigits = digits[2]; break;
      default: y = n[0]; m = n[1]; d = n[2]; yearDigits = digits[0]; break;
    }
  } else if (count == 2) {
    // Two numbers mean a day and month in the current year, and the YMD order reads them month
    // first.
    y = CurrentYear();
    if (order == DMY) { d = n[0]; m = n[1]; } else { m = n[0]; d = n[1]; }
  } else {
    return false;
  }
  // One- or two-digit years are placed by the century window. With current year 2025 and window 50
  // the threshold is 1975, so 80 gives 1980, and 10 gives 1910 and then moves up to 2010. With
  // window 0, the current century is always used.
  if (yearDigits <= 2) {
    const int window = s.TwoDigitYearCenturyWindow;
    const int threshold = CurrentYear() - window;
    y += threshold / 100 * 100;
    if (window > 0 && y < threshold) y += 100;
  }
  if (!ValidDate(y, m, d)) return false;
  value = EncodeDateTime(y, m, d, 0, 0, 0);
  return true;
}

// Matches an AM/PM marker at i; pm tells which.
bool ScanMarker(const std::string& t, std::size_t& i, const TFormatSettings& s, bool& pm) {
  // Tries the settings' strings before the plain "AM" and "PM", and skips empty settings strings.
  const std::string rest = t.substr(i);
  for (const auto& [text, isPm] : {std::pair<std::string, bool>{s.TimeAMString, false}, {s.TimePMString, true},
                                   {"AM", false}, {"PM", true}}) {
    if (!text.empty() && StartsText(text, rest)) {
      i += text.size();
      pm = isPm;
      return true;
    }
  }
  return false;
}

// A marker may come before or after the numbers. The time has one to three parts of at most two
// digits each, joined by TimeSeparator. Milliseconds after DecimalSeparator are read only after a
// full hour, minute and second. The result is only a fraction of a day.
bool ScanTime(const std::string& t, std::size_t& i, TDateTime& value, const TFormatSettings& s) {
  SkipBlanks(t, i);
  bool pm = false;
  bool marker = ScanMarker(t, i, s, pm);
  SkipBlanks(t, i);
  int part[4] = {0, 0, 0, 0}, digits = 0;
  if (!ScanNumber(t, i, 2, part[0], digits)) return false;
  int count = 1;
  for (; count < 3 && i < t.size() && t[i] == s.TimeSeparator; ++count) {
    ++i;
    if (!ScanNumber(t, i, 2, part[count], digits)) return false;
  }
  if (count == 3 && i < t.size() && t[i] == s.DecimalSeparator) {
    ++i;
    if (!ScanNumber(t, i, 3, part[3], digits)) return false;
  }
  SkipBlanks(t, i);
  if (!marker) marker = ScanMarker(t, i, s, pm);
  int hour = part[0];
  if (marker) {
    // With a marker the hour must be 1..12: 12 AM gives 0, 12 PM stays 12 and 1 PM gives 13.
    if (hour < 1 || hour > 12) return false;
    hour = hour % 12 + (pm ? 12 : 0);
  }
  if (hour > 23 || part[1] > 59 || part[2] > 59) return false;
  value = (hour * 3600000.0 + part[1] * 60000.0 + part[2] * 1000.0 + part[3]) / 86400000.0;
  return true;
}

}  // namespace

// value is written only when the date and any trailing blanks use up the whole text.
bool TryStrToDate(const std::string& text, TDateTime& value, const TFormatSettings& s) {
  std::size_t i = 0;
  TDateTime v = 0;
  if (!ScanDate(text, i, v, s)) return false;
  SkipBlanks(text, i);
  if (i != text.size()) return false;
  value = v;
  return true;
}

bool TryStrToTime(const std::string& text, TDateTime& value, const TFormatSettings& s) {
  std::size_t i = 0;
  TDateTime v = 0;
  if (!ScanTime(text, i, v, s)) return false;
  SkipBlanks(text, i);
  if (i != text.size()) return false;
  value = v;
  return true;
}

bool TryStrToDateTime(const std::string& text, TDateTime& value, const TFormatSettings& s) {
  std::size_t i = 0;
  TDateTime date = 0, time = 0;
  // Text with no leading date is retried from its start as a time alone. A date may stand alone or
  // be followed by a time.
  if (!ScanDate(text, i, date, s)) return TryStrToTime(text, value, s);
  SkipBlanks(text, i);
  if (i < text.size() && !ScanTime(text, i, time, s)) return false;
  SkipBlanks(text, i);
  if (i != text.size()) return false;
  value = date + time;
  return true;
}

}  // namespace delphi
