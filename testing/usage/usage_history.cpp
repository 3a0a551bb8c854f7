#include "testing/usage_history.h"

#include "framework7/data/db_date_time.h"
#include "platform/database/connection.h"
#include "platform/database/connection_string.h"

namespace testing_support {

void FillUsageHistory(const std::string& databaseFile, const std::string& password, const UsagePlan& plan) {
  ado::TADOConnection connection;
  connection.SetConnectionString(ado::JetConnectionString(databaseFile, password));
  connection.Open();
  const std::string jobs = std::to_string(plan.Jobs), users = std::to_string(plan.Users),
                    printers = std::to_string(plan.Printers);
  const std::string time = plan.PrintTimes ? ", datetime(julianday('" + fw7::DbDateTimeText(plan.First) +
                                                  "') + (i - 1) * " + std::to_string(plan.Days) + ".0 / " + jobs + ")"
                                            : "";
  connection.BeginTrans();
  connection.Execute(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + users +
      ") INSERT INTO Users (UserID, UserName) SELECT i, printf('user%02d', i) FROM n;"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + printers +
      ") INSERT INTO Printer (PrinterID, PrinterName) SELECT i + 1, 'Printer ' || i FROM n;"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + jobs +
      "), job(i, format) AS (SELECT i, CASE WHEN i % 10 < 7 THEN 1 WHEN i % 10 < 9 THEN 2 ELSE 3 END FROM n) "
      "INSERT INTO UsageHistory (JobID, UserID, PrinterID, PrintOutFormatID, NumOfPages, SparSetting, "
      "IsCheckDocument" + std::string(plan.PrintTimes ? ", PrintTime" : "") + ") SELECT i, 1 + (i * 7 + i / 10) % " + users +
      ", CASE WHEN format = 1 THEN 2 + (i * 13 + i / 7) % " + printers +
      " ELSE 1 END, format, 1 + (i * 37) % 39, "
      "CASE (i * 3 + i / 5) % 5 WHEN 0 THEN 0 WHEN 1 THEN 25 WHEN 2 THEN 40 WHEN 3 THEN 50 ELSE 75 END, "
      "CASE WHEN format = 1 AND i % 23 = 0 THEN 1 ELSE 0 END" + time + " FROM job;");
  if (plan.PageRows)
    connection.Execute(
        "WITH RECURSIVE page(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM page WHERE n < 39) "
        "INSERT INTO UsageDetails SELECT JobID, n, o, o * (100 - SparSetting) / 100, o / 2, "
        "o / 2 * (100 - SparSetting) / 100, o / 3, o / 3 * (100 - SparSetting) / 100, o * 2, "
        "o * 2 * (100 - SparSetting) / 100 FROM (SELECT JobID, n, SparSetting, 200 + (JobID * 31 + n * 17) % 900 AS o "
        "FROM UsageHistory JOIN page ON n <= NumOfPages WHERE PrintOutFormatID = 1 AND UserID % 2 = 0 "
        "ORDER BY JobID, n)");
  connection.CommitTrans();
}

}  // namespace testing_support
