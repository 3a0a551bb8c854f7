// The calendar arithmetic of the usage charts: where a window ends, how far
// back it starts, where each bin starts, which bin a time falls into, how many
// bins a window has, and how bin labels read.
#pragma once
#include <cstdint>
#include <string>

#include "delphi/date_time.h"

namespace statsviewer {

using delphi::TDateTime;

enum class TBinUnit : std::uint8_t { Minute = 0, Hour = 1, Day = 2, Week = 3, Month = 4, Year = 5 };

// A window is never cut into more bins than this.
constexpr int kMostBins = 100000;

class CTarvoChartTime {
 public:
  // Month and year steps jump by a safe number of days and snap to the
  // first day of the month or year they reach, keeping the time of day.
  static TDateTime StepForward(TBinUnit unit, int n, TDateTime t);
  static TDateTime StepBack(TBinUnit unit, int n, TDateTime t);
  // The exclusive end of a window holding t; t itself for n <= 0.
  static TDateTime AlignToUnit(TBinUnit unit, int n, TDateTime t);
  // -1 for an unknown unit.
  static int BinIndexOf(TBinUnit unit, TDateTime t, TDateTime start);
  // At least 1; an interval below 1 counts as 1; an unknown unit has 1 bin.
  static int CountBins(TBinUnit unit, int interval, TDateTime end, TDateTime start);
  // `format` up to "hh:" is the date format, from it on the time format; the
  // time shows only when t has one. The process's format settings stay as
  // they are.
  static std::string FormatBinLabel(const std::string& format, TDateTime t);
  static std::string FormatRangeLabel(const std::string& format, TDateTime a, TDateTime b);
};

}  // namespace statsviewer
