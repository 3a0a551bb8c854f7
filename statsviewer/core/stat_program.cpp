/*
 * Derives the names and paths the viewer needs from the vendor, the product and the executable
 * path; the data folders come from the platform helpers, and the log, database and position files
 * are built inside them.
 */
#include "stat_program.h"

#include "dbsetup/database_password.h"
#include "framework7/product/pelnor_defs.h"
#include "framework7/product/tarvo_log.h"
#include "framework7/product/tarvo_utils.h"

namespace statsviewer {

using fw7::CTarvoUtils;

TStatProgram FormStatProgram(const std::string& exePath) {
  TStatProgram p;
  p.Vendor = fw7::pelnor::DefaultVendor;
  p.Product = fw7::pelnor::DefaultProduct;
  CTarvoUtils::GetVendorAndProduct(nullptr, p.Vendor, p.Product);
  // Splits at the last '/': "a/b/stat" gives the folder "a/b/" with its slash and the name "stat";
  // without a slash the folder is empty and the name is the whole path.
  const auto slash = exePath.rfind('/');
  const std::string exeFolder = slash == std::string::npos ? "" : exePath.substr(0, slash + 1);
  const std::string exeName = exePath.substr(slash == std::string::npos ? 0 : slash + 1);
  CTarvoUtils::GetInstallDir(p.Vendor, p.Product, p.InstallDir);
  if (p.InstallDir.empty()) p.InstallDir = exeFolder;
  p.UserDataFolder = CTarvoUtils::GetUserAppDataFolder(p.Vendor, p.Product);
  p.SharedDataFolder = CTarvoUtils::GetWindowsVersion() < 600
                           ? CTarvoUtils::GetCommonAppDataFolder(p.Vendor, p.Product)
                           : CTarvoUtils::GetCommonDocumentsFolder(p.Vendor, p.Product);
  // A log file name stays empty when its folder is empty, rather than becoming a bare file name.
  p.UserLogFile = p.UserDataFolder.empty() ? "" : p.UserDataFolder + p.Product + ".log";
  p.SharedLogFile = p.SharedDataFolder.empty() ? "" : p.SharedDataFolder + p.Product + ".log";
  p.DatabaseFile = p.SharedDataFolder + p.Product + ".sdf";
  p.DatabasePassword = dbsetup::DatabasePassword(p.Vendor, p.Product);
  p.PositionFile = p.UserDataFolder + exeName + ".ini";
  if (p.InstallDir.empty() || p.SharedDataFolder.empty())
    fw7::CTarvoLog::Write(p.SharedLogFile, "(PelnorStat) Empty (common) application data path.", true);
  return p;
}

}  // namespace statsviewer
