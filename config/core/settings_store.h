// The current user's settings key (HKEY_CURRENT_USER\SOFTWARE\<vendor>\<product>)
// as the configuration program reads and writes it: numbers as REG_DWORD,
// texts as REG_SZ, the same values the print-job processor reads.
#pragma once
#include <functional>
#include <string>

namespace sparlo_config {

struct ProductSettings {
  std::string PrinterName;
  std::string TargetPrinterName;
  int SavingsPercentage = 25;
  bool CheckPrintMode = false;
  std::string PrintOutFormat;
  std::string DefaultImageFormat = "jpeg";
  bool ShowDialog = true;
  int AdvUsageStat = 0;
  int EnhancedMicrLineQuality = 0;
  bool operator==(const ProductSettings&) const = default;
};

// "bmp256", "bmp", "bmp16m" and "jpg" in any case stay as they are; anything
// else is "jpeg".
std::string NormalizeImageFormat(const std::string& format);

class SettingsStore {
 public:
  using Log = std::function<void(const std::string& line)>;
  SettingsStore(std::string vendor, std::string product, Log log);

  // "SOFTWARE\<vendor>\<product>".
  const std::string& KeyPath() const { return keyPath_; }

  // Each value is read on its own: one that is missing or of another type
  // keeps its own default and is logged once as a failed read.
  ProductSettings ReadProductSettings() const;
  // Creates the key; a failed write is logged, a key that cannot be opened
  // writes nothing.
  void WriteProductSettings(const ProductSettings& settings) const;
  bool WritePrintJobCancellation(int value) const;

  // Product-key numbers and texts of the troubleshooting menu.
  bool ReadNumber(const char* name, int& value) const;
  bool WriteNumber(const std::string& keyPath, const char* name, int value) const;
  bool WriteText(const char* name, const std::string& value) const;

 private:
  std::string vendor_, product_, keyPath_;
  Log log_;
};

}  // namespace sparlo_config
