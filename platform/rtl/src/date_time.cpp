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
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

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
  long w = (long(days) - kEpochOffset + 4) % 7;  // 1970-01-01 was a Thursday
  p.dayOfWeek = int(w < 0 ? w + 7 : w);
  return p;
}

std::string Pad(int v, int width) {
  std::string s = std::to_string(v);
  return s.size() < std::size_t(width) ? std::string(std::size_t(width) - s.size(), '0') + s : s;
}

int CountRun(const std::string& f, std::size_t i, char lower) {
  int n = 0;
  while (i + std::size_t(n) < f.size() && (f[i + std::size_t(n)] | 0x20) == lower) ++n;
  return n;
}

}  // namespace

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond) {
  return double(DaysFromCivil(year, month, day) + kEpochOffset) +
         (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + millisecond) / 86400000.0;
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
  const int hour12 = p.hour % 12 == 0 ? 12 : p.hour % 12;
  std::string out;
  bool lastWasHour = false;
  for (std::size_t i = 0; i < f.size();) {
    const char c = f[i];
    const char l = char(c | 0x20);
    if (c == '"' || c == '\'') {
      std::size_t end = f.find(c, i + 1);
      if (end == std::string::npos) end = f.size();
      out += f.substr(i + 1, end - i - 1);
      i = end + 1;
      continue;
    }
    if (c == '/') { out += s.DateSeparator; ++i; continue; }
    if (c == ':') { out += s.TimeSeparator; ++i; continue; }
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
  return FormatDateTime(s.ShortDateFormat + " " + s.LongTimeFormat, value, s);
}

}  // namespace delphi
