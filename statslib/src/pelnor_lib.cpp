// PelnorLib's exports. Every export opens its own connection and lets no
// exception out; the caller gives the database path and password.
#include "statslib/pelnor_lib.h"

#include <ctime>
#include <stdexcept>

#include "platform/database/connection_string.h"
#include "platform/version_text.h"
#include "usage_statistics.h"

namespace {

std::string Text(const char* text) { return text ? text : ""; }

// A time in seconds since 1970 as the database writes its own: local time.
std::string LocalTimeText(std::int64_t seconds) {
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm local{};
  char text[32];
  if (localtime_r(&time, &local) == nullptr || std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) != 19)
    throw std::invalid_argument("print time out of range");
  return text;
}

std::int32_t SaveJob(const char* dataSource, const char* password, const statslib::UsageJob& job) {
  return statslib::SaveUsageStatistics(ado::JetConnectionString(Text(dataSource), Text(password)), job);
}

}  // namespace

extern "C" {

PELNOR_EXPORT std::int32_t SaveUsageStatistics(const char* dataSource, const char* /*reserved*/, const char* password,
                                               const char* userName, const char* printerName,
                                               const char* printOutFormat, std::int32_t numOfPages,
                                               std::int32_t sparSetting, std::int32_t isCheckDocument) {
  try {
    return SaveJob(dataSource, password,
                   {Text(userName), Text(printerName), Text(printOutFormat), numOfPages, sparSetting, isCheckDocument,
                    "", ""});
  } catch (...) {
    return 0;
  }
}

// The same for a booking kept until it is written: `bookingKey` names it,
// and the database notes it with the row, so that a booking written before
// is not written again (the answer is the number its row got then). A job
// booked late carries `printTime`, when it printed (seconds since 1970; 0:
// now).
PELNOR_EXPORT std::int32_t SaveUsageStatisticsOnce(const char* dataSource, const char* /*reserved*/,
                                                   const char* password, const char* userName,
                                                   const char* printerName, const char* printOutFormat,
                                                   std::int32_t numOfPages, std::int32_t sparSetting,
                                                   std::int32_t isCheckDocument, std::int64_t printTime,
                                                   const char* bookingKey) {
  try {
    if (Text(bookingKey).empty()) return 0;
    return SaveJob(dataSource, password,
                   {Text(userName), Text(printerName), Text(printOutFormat), numOfPages, sparSetting, isCheckDocument,
                    printTime != 0 ? LocalTimeText(printTime) : "", Text(bookingKey)});
  } catch (...) {
    return 0;
  }
}

PELNOR_EXPORT std::int32_t SaveUsageDetails(const char* dataSource, const char* /*reserved*/, const char* password,
                                            std::int32_t jobId, std::int32_t pageNo, std::int32_t originalCyan,
                                            std::int32_t actualCyan, std::int32_t originalMagenta,
                                            std::int32_t actualMagenta, std::int32_t originalYellow,
                                            std::int32_t actualYellow, std::int32_t originalKey,
                                            std::int32_t actualKey) {
  try {
    return statslib::SaveUsageDetails(ado::JetConnectionString(Text(dataSource), Text(password)), jobId, pageNo,
                                      {originalCyan, actualCyan, originalMagenta, actualMagenta, originalYellow,
                                       actualYellow, originalKey, actualKey});
  } catch (...) {
    // A failure before the insert (no database, no statement) stays 0.
    return 0;
  }
}

PELNOR_EXPORT void GetVersion(char* buffer, std::int32_t* size) {
  if (size == nullptr) return;
  try {
    const std::string file = platform::ModuleFileOf(reinterpret_cast<const void*>(&GetVersion));
    if (file.empty()) {
      *size = 0;
      return;
    }
    platform::HandOutText(platform::FileVersionText(file), buffer, size);
  } catch (...) {
    *size = 0;
  }
}

}  // extern "C"
