#include "usage_statistics.h"

#include "delphi/object.h"
#include "statslib/tarvo_db_client.h"

namespace statslib {
namespace {

using TOwnedClient = delphi::TOwned<CTarvoDBClient>;

TOwnedClient ConnectedClient(const std::string& connectionString) {
  TOwnedClient client(delphi::New<CTarvoDBClient>(nullptr));
  client->Connection().SetBusyTimeout(kStatisticsBusyTimeoutMs);
  client->Connect(connectionString);
  return client;
}

// A look-up table whose rows are found by name or added with the highest
// number plus one. Names compare without case (the columns are NOCASE).
struct LookUp {
  const char* table;
  const char* idColumn;
  const char* nameColumn;
  const char* maxField;
};

constexpr LookUp kUsers{"Users", "UserID", "UserName", "MaxUserID"};
constexpr LookUp kPrinter{"Printer", "PrinterID", "PrinterName", "MaxPrinterID"};
constexpr LookUp kPrintOutFormat{"PrintOutFormat", "PrintOutFormatID", "PrintOutFormat", "PrintOutFormatID"};
constexpr std::int32_t kPdfAndImagesPrinter = 1;

// The name is bound, so an apostrophe or quote is a character like any other.
std::int32_t FindOrAdd(CTarvoDBClient& client, const LookUp& lookUp, const std::string& name) {
  const std::string table = lookUp.table, id = lookUp.idColumn, column = lookUp.nameColumn;
  client.OpenQuery("Select " + id + " from " + table + " where " + column + " = :" + column,
                   {{lookUp.nameColumn, name}});
  if (!client.Query().Eof()) return static_cast<std::int32_t>(client.Query().FieldByName(id).AsInteger());
  client.OpenQuery("Select max(" + id + ") as " + lookUp.maxField + " from " + table);
  const std::int32_t next = static_cast<std::int32_t>(client.Query().FieldByName(lookUp.maxField).AsInteger()) + 1;
  client.PrepareCommand("Insert into " + table + " (" + id + ", " + column + ") values (:" + id + ", :" + column + ")");
  client.SetParam(id, next);
  client.SetParam(column, name);
  return client.Execute() == 0 ? next : 0;
}

std::int32_t NextJobID(CTarvoDBClient& client) {
  client.OpenQuery("Select max(JobID) as MaxJobID from UsageHistory");
  return static_cast<std::int32_t>(client.Query().FieldByName("MaxJobID").AsInteger()) + 1;
}

std::int32_t WriteJob(CTarvoDBClient& client, const UsageJob& job) {
  const std::int32_t jobId = NextJobID(client);
  const std::int32_t userId = FindOrAdd(client, kUsers, job.UserName);
  const std::int32_t formatId = FindOrAdd(client, kPrintOutFormat, job.PrintOutFormat);
  if (userId == 0 || formatId == 0) return 0;
  // PDF and image jobs (every format above printing) are booked on "PDF & Images".
  const std::int32_t printerId = formatId == 1 ? FindOrAdd(client, kPrinter, job.PrinterName) : kPdfAndImagesPrinter;
  if (printerId == 0) return 0;
  const bool timed = !job.PrintTime.empty();
  client.PrepareCommand(
      std::string("Insert into UsageHistory (JobID, UserID, PrinterID, PrintOutFormatID, NumOfPages, SparSetting, "
                  "IsCheckDocument") +
      (timed ? ", PrintTime" : "") +
      ") values     (:JobID, :UserID, :PrinterID, :PrintOutFormatID, :NumOfPages, :SparSetting, :IsCheckDocument" +
      (timed ? ", :PrintTime" : "") + ")");
  client.SetParam("JobID", jobId);
  client.SetParam("UserID", userId);
  client.SetParam("PrinterID", printerId);
  client.SetParam("PrintOutFormatID", formatId);
  client.SetParam("NumOfPages", job.NumOfPages);
  client.SetParam("SparSetting", job.SparSetting);
  client.SetParam("IsCheckDocument", job.IsCheckDocument);
  if (timed) client.SetParam("PrintTime", job.PrintTime);
  return client.Execute() == 0 ? jobId : 0;
}

// The bookings written, by their keys, each with its job's number: a table
// of the library's own beside the statistics, made on first use, so that
// the database itself knows which bookings it holds, written in the same
// transaction as their rows. A run that ended between writing a booking's
// row and noting so in the booking's file finds it here.
constexpr const char* kBookingsTable =
    "Create table if not exists Bookings (BookingKey text not null primary key, JobID integer not null)";

// The number of the job the booking's row got, or 0 when it is not in the database.
std::int32_t BookedJob(CTarvoDBClient& client, const std::string& key) {
  client.PrepareCommand(kBookingsTable);
  client.Execute();
  client.OpenQuery("Select JobID from Bookings where BookingKey = :BookingKey", {{"BookingKey", key}});
  return client.Query().Eof() ? 0 : static_cast<std::int32_t>(client.Query().FieldByName("JobID").AsInteger());
}

bool NoteBooking(CTarvoDBClient& client, const std::string& key, std::int32_t jobId) {
  client.PrepareCommand("Insert into Bookings (BookingKey, JobID) values (:BookingKey, :JobID)");
  client.SetParam("BookingKey", key);
  client.SetParam("JobID", jobId);
  return client.Execute() == 0;
}

}  // namespace

std::int32_t SaveUsageStatistics(const std::string& connectionString, const UsageJob& job) {
  TOwnedClient client = ConnectedClient(connectionString);
  client->StartTransaction();
  std::int32_t jobId = 0, booked = 0;
  try {
    if (!job.BookingKey.empty()) booked = BookedJob(*client, job.BookingKey);
    if (booked == 0) {
      jobId = WriteJob(*client, job);
      if (jobId != 0 && !job.BookingKey.empty() && !NoteBooking(*client, job.BookingKey, jobId)) jobId = 0;
    }
  } catch (...) {
    client->RollbackTransaction();
    throw;
  }
  if (jobId == 0) {
    client->RollbackTransaction();
    return booked;
  }
  client->CommitTransaction();
  client->Disconnect();
  return jobId;
}

std::int32_t SaveUsageDetails(const std::string& connectionString, std::int32_t jobId, std::int32_t pageNo,
                              const PageInk& ink) {
  static constexpr const char* kInkNames[] = {"OriginalCyanInkUsage",    "ActualCyanInkUsage",
                                              "OriginalMagentaInkUsage", "ActualMagentaInkUsage",
                                              "OriginalYellowInkUsage",  "ActualYellowInkUsage",
                                              "OriginalKeyInkUsage",     "ActualKeyInkUsage"};
  TOwnedClient client = ConnectedClient(connectionString);
  client->PrepareCommand(
      "Insert into UsageDetails (JobID, PageNo, OriginalCyanInkUsage, ActualCyanInkUsage,  OriginalMagentaInkUsage, "
      "ActualMagentaInkUsage, OriginalYellowInkUsage, ActualYellowInkUsage, OriginalKeyInkUsage, ActualKeyInkUsage) "
      "values     (:JobID, :PageNo, :OriginalCyanInkUsage, :ActualCyanInkUsage,  :OriginalMagentaInkUsage, "
      ":ActualMagentaInkUsage, :OriginalYellowInkUsage, :ActualYellowInkUsage, :OriginalKeyInkUsage, "
      ":ActualKeyInkUsage)");
  client->SetParam("JobID", jobId);
  client->SetParam("PageNo", pageNo);
  for (std::size_t i = 0; i < ink.size(); ++i) client->SetParam(kInkNames[i], ink[i]);
  const std::int32_t result = client->Execute();
  client->Disconnect();
  return result;
}

}  // namespace statslib
