// PelnorLib's exports. Every export opens its own connection and lets no
// exception out; the caller gives the database path and password.
#include "statslib/pelnor_lib.h"

#include "platform/database/connection_string.h"
#include "platform/version_text.h"
#include "usage_statistics.h"

namespace {

std::string Text(const char* text) { return text ? text : ""; }

}  // namespace

extern "C" {

PELNOR_EXPORT std::int32_t SaveUsageStatistics(const char* dataSource, const char* /*reserved*/, const char* password,
                                               const char* userName, const char* printerName,
                                               const char* printOutFormat, std::int32_t numOfPages,
                                               std::int32_t sparSetting, std::int32_t isCheckDocument) {
  try {
    statslib::UsageJob job{Text(userName), Text(printerName), Text(printOutFormat), numOfPages, sparSetting,
                           isCheckDocument};
    return statslib::SaveUsageStatistics(ado::JetConnectionString(Text(dataSource), Text(password)), job);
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
