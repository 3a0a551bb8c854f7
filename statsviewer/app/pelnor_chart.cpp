/*
 * Fills the history chart's bins by streaming the window's jobs from the statistics database: it
 * connects, opens HistoryQuery with the chart's window and filter, starts from EmptyChartData and
 * folds each row in with AddUsageRow.
 */
#include "pelnor_chart.h"

#include "dbsetup/tarvo_db_utils.h"
#include "framework7/data/db_date_time.h"
#include "statslib/tarvo_db_client.h"
#include "usage_queries.h"

namespace statsviewer {

bool CPelnorChart::LoadData() {
  // Cleared first, so a failure before the query opens leaves no bins at all, while a failure
  // inside the loop keeps the partial sums.
  Data.clear();
  statslib::CTarvoDBClient client(nullptr);
  bool loaded = true;
  try {
    client.Connect(dbsetup::CTarvoDBUtils::BuildConnectionString(DatabaseFile, "", DatabasePassword));
    // Years of jobs pass through one row at a time: only the bins are kept.
    client.Query().SetCursorType(ado::TCursorType::ctOpenForwardOnly);
    client.OpenQuery(HistoryQuery(WindowStart, WindowEnd, ExtraFilter));
    Data = EmptyChartData(BinUnit, BinInterval, WindowStart, WindowEnd);
    ado::TADOQuery& q = client.Query();
    for (; !q.Eof(); q.Next()) {
      UsageRow row;
      if (!fw7::TryDbTextToDateTime(q.FieldByName("PrintTime").AsString(), row.PrintTime)) continue;
      row.PrintOutFormatID = q.FieldByName("PrintOutFormatID").AsInteger();
      row.NumOfPages = q.FieldByName("NumOfPages").AsFloat();
      row.SparSetting = q.FieldByName("SparSetting").AsFloat();
      row.IsCheckDocument = q.FieldByName("IsCheckDocument").AsInteger();
      AddUsageRow(Data, BinUnit, WindowStart, row);
    }
  } catch (...) {
    loaded = false;
  }
  // A failing disconnect is ignored and does not change the result.
  try {
    client.Disconnect();
  } catch (...) {
  }
  return loaded;
}

}  // namespace statsviewer
