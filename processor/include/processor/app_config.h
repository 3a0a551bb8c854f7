// The console programs' view of the product's installation and of the
// current user's settings: vendor and product names, installation folder
// and version, the data folders, the log file and the settings the
// configuration program writes.
#pragma once
#include <cstdint>
#include <string>

class CAppConfig {
 public:
  // Reads "reg.ini" from programFolder (null: the running program's folder),
  // the settings and the product key, and finds (creating them) the data
  // folders. Throws CRuntimeError with the message-table text when the
  // product key or a data folder is missing.
  explicit CAppConfig(const char* programFolder = nullptr);
  virtual ~CAppConfig() = default;
  CAppConfig(const CAppConfig&) = delete;
  CAppConfig& operator=(const CAppConfig&) = delete;

  // (Re)reads the user's settings; a missing key leaves every field as it is.
  void ReadSettings();
  // Keeps the value and writes it to the user's settings key (never created here).
  void SetPrintJobCancellation(int32_t value);
  // Runs the configuration program's per-job dialog and waits for it: 1 when
  // it ran, 0 when ShowDialog is off or the program could not be started.
  int ShowSettingsDialog();
  void Dump() const;

  // HKEY_CURRENT_USER: the user's settings; HKEY_LOCAL_MACHINE: the product key.
  std::string SettingsKeyPath() const;

  std::string AppGroupName = "Ulmer";
  std::string AppName = "Sparlo";
  std::string AppTitle = "Tovik Sparlo";
  std::string AppDataDir;        // ends in a separator
  std::string CommonAppDataDir;  // ends in a separator
  std::string InstallDir;        // ends in a separator unless empty
  std::string ProductVersion;
  std::string LogFileName;
  int32_t CheckPrintMode = 0;
  int32_t SavingsPercentage = 0;
  int32_t ShowDialog = 1;
  int32_t LogLevel = 2;
  int32_t EnhancedMicrLineQuality = 0;
  std::string PrinterName;
  std::string TargetPrinterName;
  std::string PrintOutFormat;
  std::string DefaultImageFormat = "jpeg";
  std::string GSVersion;
  int32_t AdvUsageStat = 0;
  int32_t PrintJobCancellation = 0;

 private:
  void ReadRegIni(const std::string& programFolder);
  void ReadProductKey();
  void FindDataFolders();
};
