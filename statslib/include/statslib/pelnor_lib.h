// PelnorLib's exports, for the programs that load the library by name.
#pragma once
#include <cstdint>

#define PELNOR_EXPORT __attribute__((visibility("default")))

extern "C" {

using SaveUsageStatisticsProc = std::int32_t (*)(const char* dataSource, const char* reserved, const char* password,
                                                 const char* userName, const char* printerName,
                                                 const char* printOutFormat, std::int32_t numOfPages,
                                                 std::int32_t sparSetting, std::int32_t isCheckDocument);
// SaveUsageStatistics for a booking kept until it is written, named by
// bookingKey: one the database holds already is not written again, and its
// job number is the answer. printTime is when the job printed, in seconds
// since 1970 (0: now).
using SaveUsageStatisticsOnceProc = std::int32_t (*)(const char* dataSource, const char* reserved,
                                                     const char* password, const char* userName,
                                                     const char* printerName, const char* printOutFormat,
                                                     std::int32_t numOfPages, std::int32_t sparSetting,
                                                     std::int32_t isCheckDocument, std::int64_t printTime,
                                                     const char* bookingKey);
using SaveUsageDetailsProc = std::int32_t (*)(const char* dataSource, const char* reserved, const char* password,
                                              std::int32_t jobId, std::int32_t pageNo, std::int32_t originalCyan,
                                              std::int32_t actualCyan, std::int32_t originalMagenta,
                                              std::int32_t actualMagenta, std::int32_t originalYellow,
                                              std::int32_t actualYellow, std::int32_t originalKey,
                                              std::int32_t actualKey);
using GetVersionProc = void (*)(char* buffer, std::int32_t* size);

}  // extern "C"
