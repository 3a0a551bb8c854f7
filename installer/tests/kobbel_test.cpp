/*
 * Tests the installer's exported functions inside a machine root supplied by MachineRootTest,
 * checking each call's result and the code GetLastErrorCode reports afterwards. Each test installs
 * monitors, ports, drivers or printers through the exports. It then inspects what they left
 * directly, through the platform's registry, spooler and filesystem calls. Removing an object that
 * is already absent must answer true with error 0. The printer test removes everything in the
 * reverse order of installation and checks that the monitor's key is gone.
 */
#include "kobbel/kobbel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/machine_root.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "testing/machine_root_fixture.h"

using namespace win;

namespace {

constexpr const char* kMonitor = "Hesk Port";
// The registry key under which the monitor keeps one subkey per port; the trailing backslash lets
// a port name be appended directly.
const std::string kPortsKey = "SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Hesk Port\\Ports\\";

class KobbelTest : public testing_support::MachineRootTest {
 protected:
  static std::string MonitorLibrary() { return testing_support::BinPath("libHeskPort.so"); }
  // A failed ASSERT here only ends this helper, not the calling test, so the caller's later checks
  // still run after a failed setup.
  static void InstallMonitorAndPort(const char* port = "PPT1:") {
    ASSERT_TRUE(InstallPrinterMonitor(kMonitor, MonitorLibrary().c_str(), FALSE)) << GetLastErrorCode();
    ASSERT_TRUE(InstallPrinterPort(port, kMonitor)) << GetLastErrorCode();
  }
  static bool KeyExists(const std::string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
  }
  // The driver records of an environment (level 3).
  static std::vector<DRIVER_INFO_3A> Drivers(const char* environment, std::vector<BYTE>& buffer) {
    std::string env = environment;
    DWORD needed = 0, returned = 0;
    EnumPrinterDriversA(nullptr, env.data(), 3, nullptr, 0, &needed, &returned);
    buffer.resize(needed);
    if (needed == 0 || !EnumPrinterDriversA(nullptr, env.data(), 3, buffer.data(), needed, &needed, &returned))
      return {};
    const auto* first = reinterpret_cast<const DRIVER_INFO_3A*>(buffer.data());
    return {first, first + returned};
  }
};

TEST_F(KobbelTest, MonitorsInstallOnceAndUninstallQuietlyWhenAbsent) {
  EXPECT_FALSE(IsPrinterMonitorInstalled(kMonitor));
  // Uninstalling an absent monitor counts as success and leaves error 0.
  EXPECT_TRUE(UninstallPrinterMonitor(kMonitor));  // not installed: nothing to do
  EXPECT_EQ(GetLastErrorCode(), 0u);
  ASSERT_TRUE(InstallPrinterMonitor(kMonitor, MonitorLibrary().c_str(), TRUE));
  // The lookup ignores case.
  EXPECT_TRUE(IsPrinterMonitorInstalled("hesk port"));

  // A second install fails, and both error exports report the same code.
  EXPECT_FALSE(InstallPrinterMonitor(kMonitor, MonitorLibrary().c_str(), FALSE));
  EXPECT_EQ(GetLastErrorCode(), ERROR_PRINT_MONITOR_ALREADY_INSTALLED);
  EXPECT_EQ(GetLastWinErrorCode(), ERROR_PRINT_MONITOR_ALREADY_INSTALLED);
  // The message comes back with no trailing newline or blank, and fetching it leaves the last
  // error unchanged.
  const std::string message = GetErrorMessage(GetLastErrorCode());
  EXPECT_FALSE(message.empty());
  EXPECT_NE(message.back(), '\n');
  EXPECT_NE(message.back(), ' ');
  EXPECT_EQ(GetLastErrorCode(), ERROR_PRINT_MONITOR_ALREADY_INSTALLED);  // the error exports change nothing
  // An unknown code gives an empty message.
  EXPECT_STREQ(GetErrorMessage(0xDEADBEEF), "");

  EXPECT_TRUE(UninstallPrinterMonitor(kMonitor));
  EXPECT_FALSE(IsPrinterMonitorInstalled(kMonitor));
  EXPECT_FALSE(InstallPrinterMonitor("Other", (root / "missing.so").c_str(), FALSE));
  EXPECT_NE(GetLastErrorCode(), 0u);
  EXPECT_FALSE(IsPrinterMonitorInstalled("Other"));
}

TEST_F(KobbelTest, PortsAreKeysOfTheMonitorWithExpandableStringValues) {
  InstallMonitorAndPort();
  EXPECT_TRUE(KeyExists(kPortsKey + "PPT1:"));
  EXPECT_TRUE(PrinterPortExists("ppt1:"));
  EXPECT_FALSE(PrinterPortExists("PPT2:"));

  char name[8] = "";
  // The last argument is the highest number tried. With PPT1: taken, the first free name is PPT2:.
  // Once PPT2: and PPT3: exist, a limit of 3 finds nothing and 4 gives PPT4:.
  ASSERT_TRUE(GetAvailablePrinterPortName("PPT", name, sizeof name, 3));
  EXPECT_STREQ(name, "PPT2:");
  EXPECT_FALSE(GetAvailablePrinterPortName("PPT", name, 5, 3));  // "PPT2:" needs 6 bytes
  ASSERT_TRUE(InstallPrinterPort("PPT2:", kMonitor));
  ASSERT_TRUE(InstallPrinterPort("PPT3:", kMonitor));
  EXPECT_FALSE(GetAvailablePrinterPortName("PPT", name, sizeof name, 3));
  EXPECT_TRUE(GetAvailablePrinterPortName("PPT", name, sizeof name, 4));
  EXPECT_STREQ(name, "PPT4:");

  ASSERT_TRUE(SetPrinterPortValue(kMonitor, "PPT1:", "Command", "/opt/sparlo/PelnorRun"));
  ASSERT_TRUE(SetPrinterPortValue(kMonitor, "PPT1:", "Delay", "5"));
  DWORD type = 0, size = 0;
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, (kPortsKey + "PPT1:").c_str(), 0, KEY_READ, &key), 0);
  RegQueryValueExA(key, "Delay", nullptr, &type, nullptr, &size);
  RegCloseKey(key);
  EXPECT_EQ(type, REG_EXPAND_SZ);
  // "5" is stored as REG_EXPAND_SZ; 2 bytes are the digit and its terminating zero.
  EXPECT_EQ(size, 2u);

  char value[32] = "";
  // "/opt/sparlo/PelnorRun" has 21 characters, so 22 bytes fit it exactly, while 21 gives
  // ERROR_MORE_DATA.
  ASSERT_TRUE(GetPrinterPortValue(kMonitor, "PPT1:", "Command", value, 22));  // exactly the text and its zero
  EXPECT_STREQ(value, "/opt/sparlo/PelnorRun");
  EXPECT_FALSE(GetPrinterPortValue(kMonitor, "PPT1:", "Command", value, 21));
  EXPECT_EQ(GetLastErrorCode(), ERROR_MORE_DATA);
  EXPECT_FALSE(GetPrinterPortValue(kMonitor, "PPT1:", "Missing", value, sizeof value));
  EXPECT_EQ(GetLastErrorCode(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(SetPrinterPortValue(kMonitor, "NONE:", "Command", "x"));  // the key is not created here
  EXPECT_FALSE(KeyExists(kPortsKey + "NONE:"));
  EXPECT_FALSE(InstallPrinterPort(std::string(250, 'p').c_str(), kMonitor));  // the key path would not fit

  EXPECT_TRUE(UninstallPrinterPort("PPT1:"));  // through the spooler and the monitor
  EXPECT_FALSE(KeyExists(kPortsKey + "PPT1:"));
  // Removing the port again succeeds quietly with error 0.
  EXPECT_TRUE(UninstallPrinterPort("PPT1:"));
  EXPECT_EQ(GetLastErrorCode(), 0u);
}

TEST_F(KobbelTest, DriversGoToTheEnvironmentOfTheirVersion) {
  char folder[MAX_PATH] = "";
  ASSERT_TRUE(GetPrinterDriverInstallDirectory(folder, sizeof folder));
  // The driver folder lies inside the machine root, under the w32x86 environment.
  EXPECT_EQ(std::string(folder), root / "Windows/System32/spool/drivers/w32x86");
  // Four bytes cannot hold the path, which gives ERROR_INSUFFICIENT_BUFFER.
  EXPECT_FALSE(GetPrinterDriverInstallDirectory(folder, 4));
  EXPECT_EQ(GetLastErrorCode(), ERROR_INSUFFICIENT_BUFFER);

  // The version picks the environment: 3 is "Windows NT x86", 0 is "Windows 4.0" and 1 is "Windows
  // x86", as the lookups below check.
  ASSERT_TRUE(InstallPrinterDriver3("Sparlo NT", "drv.dll", "drv.dat", "ui.dll", "a.dll;b.dll", "drv.hlp", 3));
  ASSERT_TRUE(InstallPrinterDriver3("Sparlo 4.0", "drv.dll", "drv.dat", "ui.dll", nullptr, nullptr, 0));
  ASSERT_TRUE(InstallPrinterDriver3("Sparlo x86", "drv.dll", "drv.dat", "ui.dll", "", nullptr, 1));
  std::vector<BYTE> buffer;
  const auto nt = Drivers("Windows NT x86", buffer);
  ASSERT_EQ(nt.size(), 1u);
  EXPECT_STREQ(nt[0].pName, "Sparlo NT");
  // The semicolon list becomes a list of zero-terminated names closed by an extra zero: 13 bytes
  // for "a.dll;b.dll". Null monitor and data-type arguments read back as empty strings.
  EXPECT_EQ(std::string(nt[0].pDependentFiles, 13), std::string("a.dll\0b.dll\0\0", 13));
  EXPECT_STREQ(nt[0].pMonitorName, "");
  EXPECT_STREQ(nt[0].pDefaultDataType, "");
  ASSERT_EQ(Drivers("Windows 4.0", buffer).size(), 1u);
  EXPECT_STREQ(Drivers("Windows 4.0", buffer)[0].pName, "Sparlo 4.0");
  ASSERT_EQ(Drivers("Windows x86", buffer).size(), 1u);
  EXPECT_STREQ(Drivers("Windows x86", buffer)[0].pName, "Sparlo x86");

  EXPECT_TRUE(IsPrinterDriverInstalled("sparlo nt"));
  // The installed check lists only the current environment, so the 4.0 driver is not found.
  EXPECT_FALSE(IsPrinterDriverInstalled("Sparlo 4.0"));  // not this environment's
  // The dependent-file text is refused at 4094 characters and accepted at 4093.
  EXPECT_FALSE(InstallPrinterDriver3("Long", "d", "d", "d", std::string(4094, 'f').c_str(), nullptr, 3));
  EXPECT_TRUE(InstallPrinterDriver3("Longest", "d", "d", "d", std::string(4093, 'f').c_str(), nullptr, 3));

  EXPECT_TRUE(UninstallPrinterDriver("Sparlo NT"));
  EXPECT_FALSE(IsPrinterDriverInstalled("Sparlo NT"));
  ASSERT_TRUE(InstallPrinterDriver(3, "Sparlo Two", "drv.dll", "drv.dat", "ui.dll"));
  EXPECT_TRUE(IsPrinterDriverInstalled("Sparlo Two"));
}

TEST_F(KobbelTest, TheExtendedDriverCallsCopyAndDeleteTheFiles) {
  const std::string source = testing_support::WriteFile(root / "media/sparlo.ppd", "*PPD-Adobe");
  const std::string installed = root / "Windows/System32/spool/drivers/w32x86/sparlo.ppd";
  ASSERT_TRUE(InstallPrinterDriver3Ex("Sparlo", "drv.dll", source.c_str(), "ui.dll", nullptr, nullptr, 3,
                                      "Windows NT x86", TRUE));
  EXPECT_TRUE(std::filesystem::exists(installed));
  // No version-2 driver of that name exists, so the call fails with ERROR_UNKNOWN_PRINTER_DRIVER
  // and the copied file stays in place.
  EXPECT_FALSE(UninstallPrinterDriverEx("Sparlo", 2, "Windows NT x86", TRUE));  // no such version
  EXPECT_EQ(GetLastErrorCode(), ERROR_UNKNOWN_PRINTER_DRIVER);
  EXPECT_TRUE(UninstallPrinterDriverEx("Sparlo", 3, "Windows NT x86", TRUE));
  // Removing the matching version also deletes the file that was copied into the driver folder.
  EXPECT_FALSE(std::filesystem::exists(installed));
  EXPECT_FALSE(IsPrinterDriverInstalled("Sparlo"));
}

TEST_F(KobbelTest, PrintersGoOnExistingPortsWithoutBidirectionalSupport) {
  InstallMonitorAndPort();
  ASSERT_TRUE(InstallPrinterDriver3("Sparlo", "drv.dll", "drv.dat", "ui.dll", nullptr, nullptr, 3));
  EXPECT_TRUE(UninstallPrinter("Tovik Sparlo"));  // not there: nothing to do

  // A port that is not installed fails with code 0, which AddLocalPrinter sets before the spooler
  // is ever called.
  EXPECT_FALSE(InstallPrinter("Tovik Sparlo", "PPT9:", "Sparlo"));
  EXPECT_EQ(GetLastErrorCode(), 0u);
  ASSERT_TRUE(InstallPrinter("Tovik Sparlo", "PPT1:", "Sparlo"));
  EXPECT_TRUE(IsKobbeled("tovik sparlo"));
  // Adding the same printer again fails with ERROR_PRINTER_ALREADY_EXISTS.
  EXPECT_FALSE(InstallPrinter("Tovik Sparlo", "PPT1:", "Sparlo"));
  EXPECT_EQ(GetLastErrorCode(), ERROR_PRINTER_ALREADY_EXISTS);

  // A std::string, because OpenPrinterA takes a writable name.
  std::string name = "Tovik Sparlo";
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterA(name.data(), &printer, nullptr));
  DWORD needed = 0;
  GetPrinterA(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(GetPrinterA(printer, 2, buffer.data(), needed, &needed));
  ClosePrinter(printer);
  const auto& info = *reinterpret_cast<const PRINTER_INFO_2A*>(buffer.data());
  EXPECT_STREQ(info.pPortName, "PPT1:");
  EXPECT_STREQ(info.pDriverName, "Sparlo");
  EXPECT_STREQ(info.pPrintProcessor, "winprint");
  EXPECT_STREQ(info.pDatatype, "RAW");
  // AddLocalPrinter leaves the printer's attributes at 0, so bidirectional support is off.
  EXPECT_EQ(info.Attributes & PRINTER_ATTRIBUTE_ENABLE_BIDI, 0u);

  ASSERT_TRUE(InteractiveInstallPrinter("Second", "PPT1:", "Sparlo", nullptr));
  EXPECT_TRUE(IsKobbeled("Second"));
  // With an unknown driver, AddPrinterA already fails, so the settings step never runs and the
  // spooler's code is reported.
  EXPECT_FALSE(InteractiveInstallPrinter("Third", "PPT1:", "No Such Driver", nullptr));
  EXPECT_EQ(GetLastErrorCode(), ERROR_UNKNOWN_PRINTER_DRIVER);

  EXPECT_TRUE(UninstallPrinter("Tovik Sparlo"));
  EXPECT_FALSE(IsKobbeled("Tovik Sparlo"));
  EXPECT_TRUE(UninstallPrinter("Second"));
  // Removal in the reverse order leaves nothing of the product.
  EXPECT_TRUE(UninstallPrinterDriver("Sparlo"));
  EXPECT_TRUE(UninstallPrinterPort("PPT1:"));
  EXPECT_TRUE(UninstallPrinterMonitor(kMonitor));
  EXPECT_FALSE(KeyExists("SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Hesk Port"));
}

// Names that are no port of the monitor, or that would lead to another key,
// are refused by every export that takes them, and no key is made; the
// monitor then lists only its real ports. Printer names Windows refuses are
// refused by the spooler.
TEST_F(KobbelTest, PortAndPrinterNamesThatAreNoNamesAreRefused) {
  InstallMonitorAndPort();
  const std::string tooLong(64, 'P');
  // Covers an empty name, a backslash, a parent-folder path, a slash, a newline and 64 characters.
  // The 63-character name accepted below marks the length limit.
  for (const char* port : {"", "A\\B:", "..\\..\\Evil", "a/b:", "new\nline:", tooLong.c_str()}) {
    SCOPED_TRACE(port);
    EXPECT_FALSE(InstallPrinterPort(port, kMonitor));
    EXPECT_EQ(GetLastErrorCode(), ERROR_INVALID_NAME);
    EXPECT_FALSE(SetPrinterPortValue(kMonitor, port, "Command", "x"));
    EXPECT_EQ(GetLastErrorCode(), ERROR_INVALID_NAME);
    char value[8];
    EXPECT_FALSE(GetPrinterPortValue(kMonitor, port, "Command", value, sizeof value));
  }
  // A null port name is refused too, and so is a monitor name that climbs out of the Monitors key.
  EXPECT_FALSE(InstallPrinterPort(nullptr, kMonitor));
  EXPECT_FALSE(InstallPrinterPort("PPT2:", "..\\..\\Evil"));
  EXPECT_EQ(GetLastErrorCode(), ERROR_INVALID_NAME);
  EXPECT_TRUE(InstallPrinterPort(std::string(63, 'P').c_str(), kMonitor));

  DWORD needed = 0, returned = 0;
  EnumPortsA(nullptr, 1, nullptr, 0, &needed, &returned);
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(EnumPortsA(nullptr, 1, buffer.data(), needed, &needed, &returned));
  std::vector<std::string> ports;
  for (DWORD i = 0; i < returned; ++i) ports.push_back(reinterpret_cast<const PORT_INFO_1A*>(buffer.data())[i].pName);
  // Only the two real ports are listed, in this order; none of the refused names left a key
  // behind.
  EXPECT_EQ(ports, (std::vector<std::string>{std::string(63, 'P'), "PPT1:"}));

  ASSERT_TRUE(InstallPrinterDriver3("Sparlo", "drv.dll", "drv.dat", "ui.dll", nullptr, nullptr, 3));
  for (const std::string& printer :
       std::vector<std::string>{"", "   ", "Line\nBreak", "Tab\tbed", "A\\B", "A,B", std::string(221, 'p')}) {
    EXPECT_FALSE(InstallPrinter(printer.c_str(), "PPT1:", "Sparlo")) << printer;
    EXPECT_EQ(GetLastErrorCode(), ERROR_INVALID_PRINTER_NAME) << printer;
  }
  EXPECT_TRUE(InstallPrinter(std::string(220, 'p').c_str(), "PPT1:", "Sparlo"));
  // A single leading blank is accepted, unlike a name made only of blanks.
  EXPECT_TRUE(InstallPrinter(" Blank at the start", "PPT1:", "Sparlo"));
}

}  // namespace
