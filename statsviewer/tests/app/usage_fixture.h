// A usage-statistics database made by the set-up from the built template and
// schema, with jobs of known users, printers and times.
#pragma once
#include <cstdint>
#include <string>

#include "dbsetup/schema_files.h"
#include "dbsetup/tarvo_db_utils.h"
#include "framework7/data/db_date_time.h"
#include "statslib/tarvo_db_client.h"
#include "testing/machine_root_fixture.h"
#include "testing/registry_values.h"
#include "vcl/chart.h"

namespace statsviewer_test {

// pages is 64-bit, so jobs with more than 2^31 pages can be seeded.
struct Job {
  int user, printer, format;
  std::int64_t pages;
  int savings, check;
  delphi::TDateTime time;
};

class UsageDatabase {
 public:
  // Creates the file from the built template and schema with the default password, before any row
  // is added.
  explicit UsageDatabase(const std::string& file) : file_(file) {
    dbsetup::CTarvoDBUtils::SetupDatabase(testing_support::BinPath("Sparlo.tdf"), testing_support::BinPath("Sparlo.sch"),
                                          file, "", dbsetup::kDefaultDatabasePassword, false);
  }
  const std::string& File() const { return file_; }

  void AddUser(int id, const std::string& name) { Insert("Users", "UserID", "UserName", id, name); }
  void AddPrinter(int id, const std::string& name) { Insert("Printer", "PrinterID", "PrinterName", id, name); }
  // Each insert opens its own client; JobID comes from jobs_, so the jobs of one database are
  // numbered 1, 2, 3 in insertion order.
  void AddJob(const Job& job) {
    statslib::CTarvoDBClient client(nullptr);
    Connect(client);
    client.PrepareCommand(
        "insert into UsageHistory (JobID, UserID, PrinterID, PrintOutFormatID, NumOfPages, SparSetting, "
        "IsCheckDocument, PrintTime) values (:JobID, :UserID, :PrinterID, :Format, :Pages, :Savings, :IsCheck, :PrintTime)");
    client.SetParam("JobID", ++jobs_);
    client.SetParam("UserID", job.user);
    client.SetParam("PrinterID", job.printer);
    client.SetParam("Format", job.format);
    client.SetParam("Pages", job.pages);
    client.SetParam("Savings", job.savings);
    client.SetParam("IsCheck", job.check);
    // PrintTime is stored as the text that DbDateTimeText makes from the date.
    client.SetParam("PrintTime", fw7::DbDateTimeText(job.time));
    // A failed insert throws, so a bad seed stops the test instead of producing wrong sums.
    if (client.Execute() != 0) throw std::runtime_error("insert failed");
  }

 private:
  void Connect(statslib::CTarvoDBClient& client) {
    client.Connect(dbsetup::CTarvoDBUtils::BuildConnectionString(file_, "", dbsetup::kDefaultDatabasePassword));
  }
  void Insert(const std::string& table, const std::string& id, const std::string& column, int value,
              const std::string& name) {
    statslib::CTarvoDBClient client(nullptr);
    Connect(client);
    // Table and column names are joined into the SQL text, and only the id and the name are bound
    // as parameters.
    client.PrepareCommand("insert into " + table + " (" + id + ", " + column + ") values (:Id, :Name)");
    client.SetParam("Id", value);
    client.SetParam("Name", name);
    if (client.Execute() != 0) throw std::runtime_error("insert failed");
  }
  std::string file_;
  int jobs_ = 0;
};

// Hour, minute and second default to 0, so At(2026, 3, 22) is midnight at the start of that day.
inline delphi::TDateTime At(int y, int m, int d, int h = 0, int n = 0, int s = 0) {
  return delphi::EncodeDateTime(y, m, d, h, n, s);
}

// The users the platform counts as administrators.
inline void SetAdministrators(const std::string& names) {
  testing_support::SetRegistryString(win::HKEY_LOCAL_MACHINE, "SOFTWARE\\Tovik\\Platform", "Administrators",
                                     names + '\0', win::REG_MULTI_SZ);  // the last terminator comes with it
}

// The y values of a chart series in order.
inline std::vector<double> Values(vcl::TChartSeries& s) {
  // Reads YValue for each index from 0 up to Count, so an empty series gives an empty vector.
  std::vector<double> v;
  for (int i = 0; i < s.Count(); ++i) v.push_back(s.YValue(i));
  return v;
}

}  // namespace statsviewer_test
