#include "processor/usage_statistics.h"

#include "platform/dynlib.h"
#include "platform/errors.h"
#include "platform/registry.h"
#include "processor/app_config.h"
#include "support/registry_key.h"
#include "support/support_log.h"

using namespace win;

namespace {

using SaveUsageStatisticsFn = int32_t (*)(const char*, const char*, const char*, const char*, const char*,
                                          const char*, int32_t, int32_t, int32_t);
using SaveUsageDetailsFn = int32_t (*)(const char*, const char*, const char*, int32_t, int32_t, int32_t, int32_t,
                                       int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);

constexpr const char* kDefaultDatabasePassword = "4rTq8Wn";

// Loads PelnorLib, finds `exportName` and calls `call` with it; 0 when the
// library or the export is missing.
template <class Function, class Call>
int32_t WithStatisticsExport(const CAppConfig& configuration, const char* exportName, Call call) {
  std::string path = configuration.InstallDir + "PelnorLib.dll";
  HMODULE library = LoadLibraryA(path.c_str());
  if (library == nullptr) {
    WriteLog("File %s not found!\r\n", path.c_str());
    return 0;
  }
  int32_t result = 0;
  if (auto function = reinterpret_cast<Function>(GetProcAddress(library, exportName)))
    result = call(function);
  else
    WriteLog("%s was not found in %s!\r\n", exportName, path.c_str());
  FreeLibrary(library);
  return result;
}

}  // namespace

int32_t CallSaveUsageStatistics(const CAppConfig& configuration, const char* databasePath, const char* reserved,
                                const char* password, const char* userName, const char* printerName,
                                const char* outputFormat, int32_t pageCount, int32_t savingsPercentage,
                                int32_t checkDocument) {
  // The library answers 0 when the row was not written; why is its last error.
  DWORD error = ERROR_SUCCESS;
  bool called = false;
  const int32_t jobNumber =
      WithStatisticsExport<SaveUsageStatisticsFn>(configuration, "SaveUsageStatistics", [&](auto save) {
        called = true;
        SetLastError(ERROR_SUCCESS);
        const int32_t result = save(databasePath, reserved, password, userName, printerName, outputFormat, pageCount,
                                    savingsPercentage, checkDocument);
        error = GetLastError();
        return result;
      });
  if (called && jobNumber <= 0)
    LogMessage(2, "The job could not be booked in the statistics database %s: %s\r\n", databasePath,
               platform::ErrorLine(error != ERROR_SUCCESS ? error : ERROR_INVALID_DATA).c_str());
  return jobNumber;
}

int32_t CallSaveUsageDetails(const CAppConfig& configuration, const char* databasePath, const char* reserved,
                             const char* password, int32_t jobNumber, int32_t pageNumber,
                             const PageInkRecord& r) {
  return WithStatisticsExport<SaveUsageDetailsFn>(configuration, "SaveUsageDetails", [&](auto save) {
    return save(databasePath, reserved, password, jobNumber, pageNumber, r.OriginalCyan, r.ActualCyan,
                r.OriginalMagenta, r.ActualMagenta, r.OriginalYellow, r.ActualYellow, r.OriginalBlack,
                r.ActualBlack);
  });
}

std::string DatabasePassword(const CAppConfig& configuration) {
  char password[128] = "";
  try {
    CRegistryKey key(HKEY_LOCAL_MACHINE);
    key.OpenKeyReadOnly(configuration.SettingsKeyPath().c_str());
    key.QueryString("DatabasePassword", password, sizeof password);
  } catch (...) {
  }
  return password[0] ? password : kDefaultDatabasePassword;
}

void SaveJobStatistics(const CAppConfig& configuration, const JobStatistics& job,
                       const std::vector<PageInkRecord>& pageRecords) {
  const int32_t pageCount = job.pages;
  if (pageCount <= 0) return;
  const std::string databasePath = configuration.CommonAppDataDir + "Sparlo.sdf";
  const std::string password = DatabasePassword(configuration);
  int32_t jobNumber = CallSaveUsageStatistics(
      configuration, databasePath.c_str(), "", password.c_str(), job.userName.c_str(),
      configuration.TargetPrinterName.c_str(), configuration.PrintOutFormat.c_str(), pageCount,
      configuration.SavingsPercentage, job.checkDocument ? 1 : 0);
  if (jobNumber <= 0) return;
  for (size_t i = 0; i < pageRecords.size(); ++i)
    CallSaveUsageDetails(configuration, databasePath.c_str(), "", password.c_str(), jobNumber,
                         static_cast<int32_t>(i + 1), pageRecords[i]);
}
