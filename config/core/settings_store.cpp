/*
 * Maps ProductSettings and single troubleshooting values onto the current user's product key. Each
 * method opens its own RegistryKey, which closes again on return, so no handle is held between
 * calls. Reads that fail keep the defaults from ProductSettings, and writes stop at the first
 * failure. Failures go to the optional log as one line per call.
 */
#include "settings_store.h"

#include "registry_key.h"

namespace sparlo_config {

namespace {

std::string Lower(std::string s) {
  // Only the ASCII letters A-Z are lowered.
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return s;
}

}  // namespace

std::string NormalizeImageFormat(const std::string& format) {
  const std::string lower = Lower(format);
  // Returns the original spelling, so "BMP" stays "BMP". Empty or unknown formats become "jpeg".
  if (lower == "bmp256" || lower == "bmp" || lower == "bmp16m" || lower == "jpg") return format;
  return "jpeg";
}

SettingsStore::SettingsStore(std::string vendor, std::string product, Log log)
    : vendor_(std::move(vendor)), product_(std::move(product)), keyPath_("SOFTWARE\\" + vendor_ + "\\" + product_),
      log_(std::move(log)) {}

ProductSettings SettingsStore::ReadProductSettings() const {
  ProductSettings s;
  // Opened without create: a missing key fails every read, so all values keep their defaults and
  // one line is logged.
  RegistryKey key(win::HKEY_CURRENT_USER, keyPath_, false);
  bool allRead = true;
  // The read comes before && allRead, so one failure does not short-circuit the reads that follow.
  auto text = [&](const char* name, std::string& field) { allRead = key.ReadText(name, field) && allRead; };
  auto number = [&](const char* name, int& field) { allRead = key.ReadNumber(name, field) && allRead; };
  auto flag = [&](const char* name, bool& field) {
    // Seeding with the default lets a failed read keep it. Any non-zero number reads as true.
    int n = field ? 1 : 0;
    allRead = key.ReadNumber(name, n) && allRead;
    field = n != 0;
  };
  text("TargetPrinterName", s.TargetPrinterName);
  text("PrinterName", s.PrinterName);
  number("SavingsPercentage", s.SavingsPercentage);
  flag("CheckPrintMode", s.CheckPrintMode);
  text("PrintOutFormat", s.PrintOutFormat);
  text("DefaultImageFormat", s.DefaultImageFormat);
  flag("ShowDialog", s.ShowDialog);
  number("AdvUsageStat", s.AdvUsageStat);
  number("EnhancedMicrLineQuality", s.EnhancedMicrLineQuality);
  if (!allRead && log_) log_("ReadKey failed: HKEY_CURRENT_USER\\" + keyPath_);
  // Normalizes whatever was stored, so an unlisted format such as "png" comes back as "jpeg".
  s.DefaultImageFormat = NormalizeImageFormat(s.DefaultImageFormat);
  return s;
}

void SettingsStore::WriteProductSettings(const ProductSettings& s) const {
  RegistryKey key(win::HKEY_CURRENT_USER, keyPath_, true);
  if (!key.IsOpen()) return;
  // The && chain stops at the first failed write, and the values after it are not written.
  const bool ok = key.WriteText("TargetPrinterName", s.TargetPrinterName) && key.WriteText("PrinterName", s.PrinterName) &&
                  key.WriteNumber("SavingsPercentage", s.SavingsPercentage) &&
                  key.WriteNumber("CheckPrintMode", s.CheckPrintMode ? 1 : 0) &&
                  key.WriteText("PrintOutFormat", s.PrintOutFormat) &&
                  key.WriteText("DefaultImageFormat", s.DefaultImageFormat) &&
                  key.WriteNumber("ShowDialog", s.ShowDialog ? 1 : 0) && key.WriteNumber("AdvUsageStat", s.AdvUsageStat) &&
                  key.WriteNumber("EnhancedMicrLineQuality", s.EnhancedMicrLineQuality);
  if (!ok && log_) log_("WriteKey failed: HKEY_CURRENT_USER\\" + keyPath_);
}

bool SettingsStore::WritePrintJobCancellation(int value) const {
  RegistryKey key(win::HKEY_CURRENT_USER, keyPath_, true);
  // A key that could not be created makes this write fail, so that failure is logged too.
  if (key.WriteNumber("PrintJobCancellation", value)) return true;
  if (log_) log_("WriteKey failed: HKEY_CURRENT_USER\\" + keyPath_);
  return false;
}

bool SettingsStore::ReadNumber(const char* name, int& value) const {
  // The temporary key is closed at the end of this statement.
  return RegistryKey(win::HKEY_CURRENT_USER, keyPath_, false).ReadNumber(name, value);
}

bool SettingsStore::WriteNumber(const std::string& keyPath, const char* name, int value) const {
  // Unlike the other methods, this one takes any path under HKEY_CURRENT_USER, creates it, and
  // logs nothing.
  RegistryKey key(win::HKEY_CURRENT_USER, keyPath, true);
  return key.WriteNumber(name, value);
}

bool SettingsStore::WriteText(const char* name, const std::string& value) const {
  RegistryKey key(win::HKEY_CURRENT_USER, keyPath_, true);
  return key.WriteText(name, value);
}

}  // namespace sparlo_config
