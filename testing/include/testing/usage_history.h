// Years of printing in a usage-statistics database, written in bulk with SQL
// as the statistics library leaves its rows: users, printers (printer 1 books
// every PDF and image job), one UsageHistory row per job spread evenly over
// the days, and for users with advanced statistics one UsageDetails row per
// printed page. The database must have the set-up's tables and rows already.
#pragma once
#include <string>

#include "delphi/date_time.h"

namespace testing_support {

struct UsagePlan {
  int Jobs = 1000;
  int Users = 20;     // "user01" ... as UserID 1 ...
  int Printers = 5;   // "Printer 1" ... as PrinterID 2 ...
  delphi::TDateTime First = 0;  // the first job's time
  int Days = 730;               // the jobs reach to First + Days
  bool PageRows = true;         // users with an even UserID keep page rows
  bool PrintTimes = true;       // false for version 1.0's table, which has none
};

// Jobs cycle through the print-out kinds (7 printed, 2 PDF, 1 image in ten),
// 1 to 39 pages (20 on average), savings 0, 25, 40, 50 and 75, every 23rd
// printed job a check document.
void FillUsageHistory(const std::string& databaseFile, const std::string& password, const UsagePlan& plan);

}  // namespace testing_support
