/*
 * Works out the vendor and product names, the install folder and the common data folder, then asks
 * CTarvoDBUtils::SetupDatabase to create or upgrade the data file from the template and schema
 * files in the install folder. Only a newly created file (result 1) gets the default printer and
 * print-out format rows, added through a client connection of its own. An empty folder or a failed
 * set-up each writes one log line. Any other exception is swallowed, so the function keeps its
 * noexcept promise.
 */
#include "database_setup_run.h"

#include <string>

#include "dbsetup/database_password.h"
#include "dbsetup/tarvo_db_utils.h"
#include "framework7/product/pelnor_defs.h"
#include "framework7/product/tarvo_log.h"
#include "framework7/product/tarvo_utils.h"
#include "framework7/rtl/file_utils.h"
#include "platform/dynlib.h"
#include "statslib/tarvo_db_client.h"

namespace dbsetup {
namespace {

// Gives the folder of the running executable, or empty when GetModuleFileNameA fails (0) or fills
// the whole 4096-byte buffer, where the name may have been cut short.
std::string ProgramFolder() {
  char path[4096] = "";
  const win::DWORD n = win::GetModuleFileNameA(nullptr, path, sizeof path);
  return n == 0 || n >= sizeof path ? std::string() : fw7::CPath::ExtractFilePath(path);
}

// The rows every new database starts with; a row that is there already
// (the schema's initial rows) answers -1, which changes nothing.
void InsertDefaultRows(const std::string& dataFile, const std::string& password) {
  statslib::CTarvoDBClient client(nullptr);
  // Connects with an empty user name and the same password that SetupDatabase was given.
  client.Connect(CTarvoDBUtils::BuildConnectionString(dataFile, "", password));
  InsertPrinter(client, 1, "PDF & Images");
  InsertPrintOutFormat(client, 1, "");
  InsertPrintOutFormat(client, 2, "PDF");
  InsertPrintOutFormat(client, 3, "IMAGE");
  client.Disconnect();
}

}  // namespace

void SetupUsageDatabase() noexcept {
  try {
    using fw7::CTarvoUtils;
    std::string vendor = fw7::pelnor::DefaultVendor, product = fw7::pelnor::DefaultProduct;
    // Starts from the built-in defaults, which GetVendorAndProduct may replace; that changes every
    // folder, log and registry key below.
    CTarvoUtils::GetVendorAndProduct(nullptr, vendor, product);
    std::string installFolder;
    CTarvoUtils::GetInstallDir(vendor, product, installFolder);
    // An empty InstallDir falls back to the program's own folder. The trailing delimiter lets file
    // names be appended directly.
    installFolder = fw7::CPath::AddTrailingDelimiter(installFolder.empty() ? ProgramFolder() : installFolder);
    const std::string userFolder = CTarvoUtils::GetUserAppDataFolder(vendor, product);
    // A version below 600 keeps the data file under common application data, any later one under
    // common documents.
    const std::string commonFolder = CTarvoUtils::GetWindowsVersion() < 600
                                         ? CTarvoUtils::GetCommonAppDataFolder(vendor, product)
                                         : CTarvoUtils::GetCommonDocumentsFolder(vendor, product);
    const std::string commonLog = commonFolder + product + ".log";
    const std::string userLog = userFolder + product + ".log";

    // Without either folder no file path can be formed, so the set-up stops after one line in the
    // common log.
    if (installFolder.empty() || commonFolder.empty()) {
      fw7::CTarvoLog::Write(commonLog, kNoDataPathLine, true);
      return;
    }
    try {
      const std::string dataFile = commonFolder + "Sparlo.sdf";
      const std::string password = DatabasePassword(vendor, product);
      // A current (0) or upgraded (2) file keeps the rows it has; only a new one (1) gets the
      // defaults.
      if (CTarvoDBUtils::SetupDatabase(installFolder + "Sparlo.tdf", installFolder + "Sparlo.sch", dataFile, "",
                                       password, false) == 1)
        InsertDefaultRows(dataFile, password);
    } catch (...) {
      // The exception's own text stays out of the log: it may name the file's
      // statements, never anything the user can act on.
      fw7::CTarvoLog::Write(userLog, kSetupFailedLine, true);
    }
  } catch (...) {
  }
}

}  // namespace dbsetup
