#include "settings_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/registry.h"
#include "testing/machine_root_fixture.h"
#include "testing/registry_values.h"

using namespace sparlo_config;
using testing_support::SetRegistryNumber;
using testing_support::SetRegistryString;

namespace {

constexpr const char* kKey = "SOFTWARE\\Ulmer\\Sparlo";

class SettingsStoreTest : public testing_support::MachineRootTest {
 protected:
  std::vector<std::string> logged;
  SettingsStore store{"Ulmer", "Sparlo", [this](const std::string& line) { logged.push_back(line); }};

  win::DWORD TypeOf(const char* name) {
    win::HKEY key = nullptr;
    win::DWORD type = 0;
    if (win::RegOpenKeyExA(win::HKEY_CURRENT_USER, kKey, 0, win::KEY_READ, &key) != 0) return 0;
    win::RegQueryValueExA(key, name, nullptr, &type, nullptr, nullptr);
    win::RegCloseKey(key);
    return type;
  }
};

TEST_F(SettingsStoreTest, AMissingKeyGivesTheDefaultsAndOneLogLine) {
  EXPECT_EQ(store.ReadProductSettings(), ProductSettings{});
  EXPECT_EQ(ProductSettings{}.SavingsPercentage, 25);
  EXPECT_TRUE(ProductSettings{}.ShowDialog);
  EXPECT_EQ(logged, std::vector<std::string>{"ReadKey failed: HKEY_CURRENT_USER\\SOFTWARE\\Ulmer\\Sparlo"});
}

TEST_F(SettingsStoreTest, AMissingOrMistypedValueTakesOnlyItsOwnDefault) {
  SetRegistryString(win::HKEY_CURRENT_USER, kKey, "TargetPrinterName", "Desk");
  SetRegistryString(win::HKEY_CURRENT_USER, kKey, "PrinterName", "Tovik Sparlo");
  // SavingsPercentage missing; ShowDialog stored as text.
  SetRegistryNumber(win::HKEY_CURRENT_USER, kKey, "CheckPrintMode", 1);
  SetRegistryString(win::HKEY_CURRENT_USER, kKey, "PrintOutFormat", "pdf");
  SetRegistryString(win::HKEY_CURRENT_USER, kKey, "DefaultImageFormat", "BMP256");
  SetRegistryString(win::HKEY_CURRENT_USER, kKey, "ShowDialog", "0");
  SetRegistryNumber(win::HKEY_CURRENT_USER, kKey, "AdvUsageStat", 1);
  SetRegistryNumber(win::HKEY_CURRENT_USER, kKey, "EnhancedMicrLineQuality", 1);
  const ProductSettings s = store.ReadProductSettings();
  EXPECT_EQ(s.TargetPrinterName, "Desk");
  EXPECT_EQ(s.PrinterName, "Tovik Sparlo");
  EXPECT_EQ(s.SavingsPercentage, 25);
  EXPECT_TRUE(s.CheckPrintMode);
  EXPECT_EQ(s.PrintOutFormat, "pdf");
  EXPECT_EQ(s.DefaultImageFormat, "BMP256");
  EXPECT_TRUE(s.ShowDialog);
  EXPECT_EQ(s.AdvUsageStat, 1);
  EXPECT_EQ(s.EnhancedMicrLineQuality, 1);
  EXPECT_EQ(logged.size(), 1u);
}

TEST_F(SettingsStoreTest, WritesNumbersAsDwordsAndTextsAsStringsAndReadsThemBack) {
  ProductSettings s;
  s.TargetPrinterName = "Desk \"A\"";
  s.PrinterName = "Tovik Sparlo";
  s.SavingsPercentage = 40;
  s.PrintOutFormat = "IMAGE";
  s.DefaultImageFormat = "bmp16m";
  s.ShowDialog = false;
  s.AdvUsageStat = 1;
  store.WriteProductSettings(s);
  EXPECT_TRUE(store.WritePrintJobCancellation(1));
  EXPECT_EQ(store.ReadProductSettings(), s);
  EXPECT_TRUE(logged.empty());
  for (const char* name : {"SavingsPercentage", "CheckPrintMode", "ShowDialog", "AdvUsageStat", "EnhancedMicrLineQuality",
                           "PrintJobCancellation"})
    EXPECT_EQ(TypeOf(name), win::REG_DWORD) << name;
  for (const char* name : {"TargetPrinterName", "PrinterName", "PrintOutFormat", "DefaultImageFormat"})
    EXPECT_EQ(TypeOf(name), win::REG_SZ) << name;
  int cancelled = 0;
  EXPECT_TRUE(store.ReadNumber("PrintJobCancellation", cancelled));
  EXPECT_EQ(cancelled, 1);
}

TEST(ImageFormat, KnownFormatsStayAndOthersBecomeJpeg) {
  for (const char* kept : {"bmp256", "BMP", "bmp16m", "Jpg", "jpeg"}) EXPECT_EQ(NormalizeImageFormat(kept), kept);
  for (const char* other : {"png", "", "bmp 256", "tiff"}) EXPECT_EQ(NormalizeImageFormat(other), "jpeg");
}

}  // namespace
