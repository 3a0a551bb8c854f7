// The statistics viewer's program-wide values, formed once by the program
// block: names, folders, logs, the database and the window position file.
#pragma once
#include <string>

namespace statsviewer {

struct TStatProgram {
  std::string Vendor, Product;
  std::string InstallDir;  // the executable's folder when the product key names none
  std::string UserDataFolder, SharedDataFolder;
  std::string UserLogFile, SharedLogFile;
  std::string DatabaseFile;
  std::string DatabasePassword;
  std::string PositionFile;  // "<executable name>.ini" in the user data folder
};

// Logs "(PelnorStat) Empty (common) application data path." to the shared
// log when the installation or shared data folder is empty.
TStatProgram FormStatProgram(const std::string& exePath);

}  // namespace statsviewer
