// Hands the job's statistics to the statistics library (PelnorLib), loaded
// from the installation folder for each single call and unloaded after it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "processor/ink_saving.h"

class CAppConfig;

// The new job number, or 0 (also when the library or export is missing).
int32_t CallSaveUsageStatistics(const CAppConfig& configuration, const char* databasePath, const char* reserved,
                                const char* password, const char* userName, const char* printerName,
                                const char* outputFormat, int32_t pageCount, int32_t savingsPercentage,
                                int32_t checkDocument);
int32_t CallSaveUsageDetails(const CAppConfig& configuration, const char* databasePath, const char* reserved,
                             const char* password, int32_t jobNumber, int32_t pageNumber, const PageInkRecord& record);

// The job's facts that the statistics need.
struct JobStatistics {
  std::string userName;
  // The pages that came out: printed by the page routine, or for PDF and
  // image output the pages Ghostscript wrote (whatever the document claims).
  int32_t pages = 0;
  bool checkDocument = false;
};

// Records the job and, when pages have records, each page: one
// SaveUsageStatistics call, then one SaveUsageDetails per record in order.
// Does nothing when the job has no pages.
void SaveJobStatistics(const CAppConfig& configuration, const JobStatistics& job,
                       const std::vector<PageInkRecord>& pageRecords);

// The database password that the programs which open the statistics
// database agree on; a setting (HKLM product key "DatabasePassword") whose
// default is the product's value.
std::string DatabasePassword(const CAppConfig& configuration);
