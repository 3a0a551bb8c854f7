/*
 * Assembles the SQL texts: date bounds enter through the data layer's date literal and ids through
 * std::to_string; the list lookups turn the boxes' texts back into ids.
 */
#include "usage_queries.h"

#include "delphi/text_utils.h"
#include "framework7/data/db_date_time.h"
#include "framework7/data/jet_engine.h"
#include "framework7/product/tarvo_utils.h"

namespace statsviewer {

namespace {

std::string DateLiteral(TDateTime t) {
  fw7::CJetSqlBase sql(nullptr);
  return sql.DateTimeLiteral(fw7::DbDateTimeText(t));
}

}  // namespace

std::string HistoryQuery(TDateTime windowStart, TDateTime windowEnd, const std::string& extraFilter) {
  std::string timeFilter;
  // A bound of 0 or less adds no condition; "where (1=1)" lets every condition, the extra filter
  // included, begin with " and ".
  if (windowStart > 0) timeFilter += " and (PrintTime >= " + DateLiteral(windowStart) + ") ";
  if (windowEnd > 0) timeFilter += " and (PrintTime <= " + DateLiteral(windowEnd + 1.0 / 1440) + ") ";
  return " select PrintOutFormatID, NumOfPages, SparSetting, IsCheckDocument, PrintTime  from UsageHistory "
         " where (1=1) " +
         timeFilter + extraFilter;
}

std::string SummaryTotalsQuery(bool allUsers, int userId) {
  const std::string head =
      " select PrintOutFormatID, sum(NumOfPages) as SumNumOfPages, Sum(SparSetting * NumOfPages) as SumSparSetting "
      " from UsageHistory ";
  // Without allUsers only userId's rows are summed; the id goes in as a number, unquoted.
  if (allUsers) return head + "group by PrintOutFormatID";
  return head + "where UserID = " + std::to_string(userId) + " group by PrintOutFormatID";
}

std::string SummaryCheckPagesQuery(bool allUsers, int userId) {
  if (allUsers)
    return " select sum(NumOfPages) as SumNumOfCheckPages  from UsageHistory where PrintOutFormatID = 1 and "
           "IsCheckDocument > 0";
  return "select sum(NumOfPages) as SumNumOfCheckPages from UsageHistory   where (PrintOutFormatID = 1) and "
         "(IsCheckDocument > 0)   and (UserID = " +
         std::to_string(userId) + ")";
}

int UserIdOf(const TPelnorUserList& list, const std::string& text) {
  // Text that trims to empty maps to 0, which UsageFilter turns into a UserID = 0 condition.
  if (delphi::Trim(text).empty()) return 0;
  for (const TPelnorListEntry& entry : list)
    if (fw7::CTarvoUtils::SameUserName(entry.Name, text)) return entry.ID;
  return -1;
}

int PrinterIdOf(const TPelnorPrinterList& list, const std::string& text) {
  // Unlike user names, printer names must match exactly: there is no trimming, and case counts.
  for (const TPelnorListEntry& entry : list)
    if (entry.Name == text) return entry.ID;
  return -1;
}

}  // namespace statsviewer
