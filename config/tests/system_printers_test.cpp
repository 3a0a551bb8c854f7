#include "system_printers.h"

#include <gtest/gtest.h>

#include "platform/spooler.h"
#include "testing/cups_scheduler.h"
#include "testing/machine_root_fixture.h"
#include "testing/registry_values.h"

using namespace sparlo_config;

namespace {

constexpr const char* kSettingsKey = "SOFTWARE\\Ulmer\\Sparlo";

class SelectTarget : public testing_support::MachineRootTest {
 protected:
  SettingsStore store{"Ulmer", "Sparlo", nullptr};
  void Install(std::initializer_list<const char*> names, const char* defaultPrinter) {
    for (const char* n : names) platform::AddTargetPrinter(n, root / "out/");
    ASSERT_TRUE(win::SetDefaultPrinterA(defaultPrinter));
  }
};

TEST_F(SelectTarget, AVanishedTargetBecomesTheFirstNonProductPrinterWhenTheDefaultIsTheProducts) {
  Install({"Tovik Sparlo", "Lumidor Checks", "Desk Fax", "Desk", "Hall"}, "Tovik Sparlo");
  EXPECT_EQ(InstalledPrinterNames().size(), 5u);
  testing_support::SetRegistryString(win::HKEY_CURRENT_USER, kSettingsKey, "TargetPrinterName", "Gone");
  testing_support::SetRegistryNumber(win::HKEY_CURRENT_USER, kSettingsKey, "ShowDialog", 0);
  SelectTargetPrinter(store, {}, "Sparlo");
  const ProductSettings s = store.ReadProductSettings();
  EXPECT_EQ(s.TargetPrinterName, "Desk");
  EXPECT_EQ(s.PrinterName, "Tovik Sparlo");
  EXPECT_FALSE(s.ShowDialog);  // the values read are written back as they were
  EXPECT_EQ(s.SavingsPercentage, 25);
}

TEST_F(SelectTarget, AVanishedTargetBecomesTheDefaultPrinterAndAStandingOneIsLeftAlone) {
  Install({"Tovik Sparlo", "Desk", "Hall"}, "Hall");
  testing_support::SetRegistryString(win::HKEY_CURRENT_USER, kSettingsKey, "TargetPrinterName", "Gone");
  SelectTargetPrinter(store, {}, "Sparlo");
  EXPECT_EQ(store.ReadProductSettings().TargetPrinterName, "Hall");

  // Both names stand now: nothing is written (a deleted value stays missing).
  testing_support::SetRegistryString(win::HKEY_CURRENT_USER, kSettingsKey, "TargetPrinterName", "Desk");
  win::HKEY key = nullptr;
  ASSERT_EQ(win::RegOpenKeyExA(win::HKEY_CURRENT_USER, kSettingsKey, 0, win::KEY_ALL_ACCESS, &key), 0);
  ASSERT_EQ(win::RegDeleteValueA(key, "AdvUsageStat"), 0);
  win::RegCloseKey(key);
  SelectTargetPrinter(store, {}, "Sparlo");
  int value = 0;
  EXPECT_FALSE(store.ReadNumber("AdvUsageStat", value));
  EXPECT_EQ(store.ReadProductSettings().TargetPrinterName, "Desk");
}

// On a machine whose printers are the print service's, a user who never
// chose gets its default printer as the target.
TEST_F(SelectTarget, AFreshUsersTargetIsThePrintServicesDefaultPrinter) {
  testing_support::CupsScheduler cups;
  cups.AddCaptureQueue("Desk_Laser");
  testing_support::CaptureQueueOptions office;
  office.isDefault = true;
  cups.AddCaptureQueue("Office_Laser", office);
  platform::AddTargetPrinter("Tovik Sparlo", root / "out/");
  const TPrinterList list = BuildPrinterList({}, "Sparlo");
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[1].Name, "Desk_Laser");
  EXPECT_FALSE(list[1].IsDefault);
  EXPECT_TRUE(list[2].IsDefault);
  SelectTargetPrinter(store, {}, "Sparlo");
  EXPECT_EQ(store.ReadProductSettings().TargetPrinterName, "Office_Laser");
  EXPECT_EQ(store.ReadProductSettings().PrinterName, "Tovik Sparlo");
}

}  // namespace
