// The statements of the statistics viewer. Only fixed texts, numbers and the
// data layer's date literals go into them; no text read from outside does.
#pragma once
#include <string>
#include <vector>

#include "chart_time.h"

namespace statsviewer {

// The history chart's statement: the jobs of the window (the end condition
// takes one minute more) and the extra filter (UsageFilter's text).
std::string HistoryQuery(TDateTime windowStart, TDateTime windowEnd, const std::string& extraFilter);

inline constexpr const char* kUsersQuery = "select UserID, UserName from Users order by UserName ASC";
inline constexpr const char* kPrintersQuery =
    "select PrinterID, PrinterName from Printer  where PrinterID in (select distinct PrinterID from UsageHistory) "
    "order by PrinterName ASC ";
inline constexpr const char* kPrintTimesQuery =
    " select min(PrintTime) as FirstPrintTime , max(PrintTime) as LastPrintTime   from UsageHistory ";
// Pages and savings sums per print-out kind; every user's with allUsers.
std::string SummaryTotalsQuery(bool allUsers, int userId);
std::string SummaryCheckPagesQuery(bool allUsers, int userId);

// One row of the user or printer list beside its box.
struct TPelnorListEntry {
  int ID = 0;
  std::string Name;
};
using TPelnorUserList = std::vector<TPelnorListEntry>;
using TPelnorPrinterList = std::vector<TPelnorListEntry>;

// 0 for an empty text, the first entry of the same user (DOMAIN\jane is
// jane), else -1 ("All").
int UserIdOf(const TPelnorUserList& list, const std::string& text);
// The first entry with exactly that name, else -1.
int PrinterIdOf(const TPelnorPrinterList& list, const std::string& text);

}  // namespace statsviewer
