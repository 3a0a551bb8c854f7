#include "chart_time.h"

#include <algorithm>
#include <cmath>

namespace statsviewer {

namespace {

using delphi::DayOfTheWeek;
using delphi::DayOfTheYear;
using delphi::DecodeDate;

// The date of `t` moved to the first day of its month (or year), keeping the time.
TDateTime FirstOfMonth(TDateTime t) {
  int y, m, d;
  DecodeDate(t, y, m, d);
  return t - (d - 1);
}
TDateTime FirstOfYear(TDateTime t) { return t - (DayOfTheYear(t) - 1); }

// The longest a bin of one unit can be, in days.
double LongestStep(TBinUnit unit) {
  switch (unit) {
    case TBinUnit::Minute: return 1.0 / 1440;
    case TBinUnit::Hour: return 1.0 / 24;
    case TBinUnit::Day: return 1;
    case TBinUnit::Week: return 7;
    case TBinUnit::Month: return 31;
    case TBinUnit::Year: return 366;
  }
  return 0;
}

}  // namespace

TDateTime CTarvoChartTime::StepForward(TBinUnit unit, int n, TDateTime t) {
  switch (unit) {
    case TBinUnit::Minute: return t + n / 1440.0;
    case TBinUnit::Hour: return t + n * 60 / 1440.0;
    case TBinUnit::Day: return t + n;
    case TBinUnit::Week: return t + 7.0 * n;
    case TBinUnit::Month: return FirstOfMonth(t + 31.0 * n);
    case TBinUnit::Year: return FirstOfYear(t + 366.0 * n);
  }
  return t;
}

TDateTime CTarvoChartTime::StepBack(TBinUnit unit, int n, TDateTime t) {
  switch (unit) {
    case TBinUnit::Month: return FirstOfMonth(t - 28.0 * n);
    case TBinUnit::Year: return FirstOfYear(t - 365.0 * n);
    default: return StepForward(unit, -n, t);
  }
}

TDateTime CTarvoChartTime::AlignToUnit(TBinUnit unit, int n, TDateTime t) {
  if (n <= 0) return t;
  switch (unit) {
    case TBinUnit::Minute: {
      const double step = n / 1440.0;
      return std::floor(t / step) * step;
    }
    case TBinUnit::Hour: {
      const double step = n / 24.0;
      return std::floor(t / step) * step;
    }
    case TBinUnit::Day: return std::ceil(t);
    case TBinUnit::Week: {
      const double c = std::ceil(t);
      return c - DayOfTheWeek(c) + 7;
    }
    case TBinUnit::Month: {
      // From the day t lies in, so that the last evening of a month ends
      // the window at the next month's first day.
      const double c = std::floor(t);
      int y, m, d;
      DecodeDate(c, y, m, d);
      return FirstOfMonth(c - d + 33);
    }
    case TBinUnit::Year: {
      const double c = std::floor(t);
      return FirstOfYear(c - DayOfTheYear(c) + 367);
    }
  }
  return t;
}

int CTarvoChartTime::BinIndexOf(TBinUnit unit, TDateTime t, TDateTime start) {
  const double d = t - start;
  switch (unit) {
    case TBinUnit::Minute: return int(std::floor(d * 1440));
    case TBinUnit::Hour: return int(std::floor(d * 1440 / 60));
    case TBinUnit::Day: return int(std::floor(d));
    case TBinUnit::Week: return int(std::floor(d / 7));
    case TBinUnit::Month:
    case TBinUnit::Year: {
      // Dividing by the longest month or year can fall short by a bin for
      // every few dozen; the correction moves on until the next bin starts later.
      int e = int(std::floor(d / LongestStep(unit)));
      while (e < kMostBins && t >= StepForward(unit, e + 1, start)) ++e;
      return e;
    }
  }
  return -1;
}

int CTarvoChartTime::CountBins(TBinUnit unit, int interval, TDateTime end, TDateTime start) {
  const double longest = LongestStep(unit);
  if (longest == 0 || !std::isfinite(end) || !std::isfinite(start)) return 1;
  interval = std::max(interval, 1);
  // No bin is longer than `longest`, so this many never reach past the end.
  const double lower = std::floor((end - start) / (longest * interval));
  int e = int(std::clamp(lower, 1.0, double(kMostBins)));
  while (e < kMostBins && StepForward(unit, interval * e, start) < end) ++e;
  return e;
}

std::string CTarvoChartTime::FormatBinLabel(const std::string& format, TDateTime t) {
  delphi::TFormatSettings settings = delphi::FormatSettings();
  const auto at = format.find("hh:");
  settings.ShortDateFormat = format.substr(0, at);
  settings.LongTimeFormat = at == std::string::npos ? "" : format.substr(at);
  std::string label = settings.ShortDateFormat.empty() ? "" : delphi::FormatDateTime(settings.ShortDateFormat, t, settings);
  if (t != std::floor(t) && !settings.LongTimeFormat.empty()) {
    if (!label.empty()) label += ' ';
    label += delphi::FormatDateTime(settings.LongTimeFormat, t, settings);
  }
  return label;
}

std::string CTarvoChartTime::FormatRangeLabel(const std::string& format, TDateTime a, TDateTime b) {
  return FormatBinLabel(format, a) + " - " + FormatBinLabel(format, b);
}

}  // namespace statsviewer
