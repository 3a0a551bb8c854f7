// A printer's device mode: the fields a merge sets, and the fields read back
// from the kept device mode.
#include "support/printer.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/gdi_device.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "testing/machine_root_fixture.h"

using namespace win;

namespace {

class PrinterTest : public testing_support::MachineRootTest {
 protected:
  void SetUp() override { platform::AddTargetPrinter("Office", root / "office", 300); }
};

struct DevModeBuffer {
  explicit DevModeBuffer(DEVMODEA* devMode) : devMode(devMode) {}
  ~DevModeBuffer() { FreeDevMode(devMode); }
  DEVMODEA* devMode;
};

}  // namespace

// Only the fields given and listed by the driver change; with every field 0
// the driver's merge of the current settings comes back unchanged.
TEST_F(PrinterTest, ModifyDevModeSetsTheFieldsGivenThatTheDriverLists) {
  CPrinter printer("Office");
  DevModeBuffer current(printer.GetDevMode());
  ASSERT_NE(current.devMode, nullptr);
  EXPECT_EQ(current.devMode->dmCopies, 1);

  DevModeBuffer unchanged(printer.ModifyDevMode(0, 0, 0, 0, 0, 0));
  ASSERT_NE(unchanged.devMode, nullptr);
  EXPECT_EQ(std::memcmp(unchanged.devMode, current.devMode, sizeof(DEVMODEA)), 0);

  DevModeBuffer three(printer.ModifyDevMode(0, 0, 0, 0, 0, 3));
  ASSERT_NE(three.devMode, nullptr);
  EXPECT_EQ(three.devMode->dmCopies, 3);
  EXPECT_EQ(three.devMode->dmOrientation, current.devMode->dmOrientation);
  EXPECT_EQ(three.devMode->dmPrintQuality, current.devMode->dmPrintQuality);

  // A driver that does not list DM_COPIES keeps its copies whatever is asked
  // (the printer's own description, which would win, goes).
  platform::DeviceDescription device;
  ASSERT_TRUE(platform::ReadDriverDevice(platform::kGenericPdfDriver, device));
  device.devMode.dmFields &= ~DM_COPIES;
  platform::WriteDriverDevice(platform::kGenericPdfDriver, device);
  HKEY own = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\Office", 0,
                          KEY_ALL_ACCESS, &own),
            0);
  ASSERT_EQ(RegDeleteTreeA(own, "PrinterDriverData"), 0);
  RegCloseKey(own);
  DevModeBuffer kept(printer.ModifyDevMode(2, 0, 0, 0, 0, 3));
  ASSERT_NE(kept.devMode, nullptr);
  EXPECT_EQ(kept.devMode->dmCopies, 1);
  EXPECT_EQ(kept.devMode->dmOrientation, 2);
}

// The fields come from the kept device mode: none kept, none given; any of
// the six may be left out.
TEST_F(PrinterTest, GetDevModeFieldsReadsTheKeptDeviceModeIntoTheValuesAskedFor) {
  CPrinter printer("Office");
  EXPECT_FALSE(printer.GetDevModeFields(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
  ASSERT_NE(printer.GetCachedDevMode(), nullptr);
  EXPECT_TRUE(printer.GetDevModeFields(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
  int16_t paper = 0, quality = 0;
  EXPECT_TRUE(printer.GetDevModeFields(nullptr, &paper, nullptr, nullptr, &quality, nullptr));
  EXPECT_EQ(paper, printer.GetCachedDevMode()->dmPaperSize);
  EXPECT_EQ(quality, 300);
}
