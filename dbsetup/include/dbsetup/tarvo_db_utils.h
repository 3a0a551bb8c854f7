// Set-up and upgrade of the usage-statistics database (units TarvoDBUtils and
// PelnorDBUtils), for the database set-up program and the statistics viewer.
#pragma once
#include <cstdint>
#include <string>

#include "statslib/tarvo_db_client.h"

namespace dbsetup {

class CTarvoDBUtils {
 public:
  // 0 when the data file was current, 1 when it was created, 2 when it was
  // upgraded. A new file is built in one transaction in a folder of the
  // set-up's own beside the data file, which nobody else may enter, and
  // then linked into place (never replacing a file); an upgrade is one
  // transaction. Failures raise and leave nothing. Set-ups on one machine
  // take turns: a second one waits for the first and then finds the file
  // current. `verbose` shows no progress on this platform.
  static std::uint8_t SetupDatabase(const std::string& templateFile, const std::string& schemaFile,
                                    const std::string& dataFile, const std::string& userName,
                                    const std::string& password, bool verbose);
  static std::string BuildConnectionString(const std::string& dataSource, const std::string& userName,
                                           const std::string& password);
};

// 0, or -1 when the insert failed.
int InsertPrinter(statslib::CTarvoDBClient& client, int printerId, const std::string& printerName);
int InsertPrintOutFormat(statslib::CTarvoDBClient& client, int printOutFormatId, const std::string& printOutFormat);

}  // namespace dbsetup
