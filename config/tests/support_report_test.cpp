#include "support_report.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "platform/spooler.h"
#include "tarvo_file_info.h"
#include "testing/machine_root_fixture.h"
#include "testing/raster.h"
#include "testing/registry_values.h"

using namespace sparlo_config;
using testing_support::ReadFile;
using testing_support::SetRegistryString;
using testing_support::WriteFile;

namespace {

constexpr const char* kKey = "SOFTWARE\\Ulmer\\Sparlo";
constexpr const char* kRunKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

class SupportReport : public testing_support::MachineRootTest {
 protected:
  TConfigProgram program;
  SupportReport() {
    program.Files = {};
    program.Files.ExePath = root / "bin/Sparlo";
    program.Files.ProgramFolder = root / "bin/";
    program.Files.UserDataFolder = root / "data/";
    program.Files.UserLogFile = root / "data/Sparlo.log";
    program.Files.SharedLogFile = root / "shared/Sparlo.log";
  }
  std::string Log() { return ReadFile(program.Files.UserLogFile); }
};

TEST_F(SupportReport, WrittenOnceAtTheHeadWithTheOldLogsBelowAndNoSecrets) {
  platform::AddTargetPrinter("Desk", root / "out/");
  SetRegistryString(win::HKEY_CURRENT_USER, kKey, "PrinterName", "Tovik Sparlo");
  SetRegistryString(win::HKEY_CURRENT_USER, kKey, "TargetPrinterName", "Desk");
  SetRegistryString(win::HKEY_CURRENT_USER, kKey, "DatabasePassword", "s3cret-planted");
  WriteFile(program.Files.UserLogFile, "user line\r\n");
  WriteFile(program.Files.SharedLogFile, "shared line\r\n");
  program.Files.ExePath = testing_support::BinPath("sparlo-install");  // a small program with a version record
  ASSERT_TRUE(WriteSupportReport(program));
  const std::string log = Log();
  // The running program's block carries its version record; PelnorRun is not there.
  const auto exe = log.find("ExeName: " + program.Files.ExePath + "\r\nSize: ");
  ASSERT_NE(exe, std::string::npos) << log;
  const auto stamp = log.find("\r\nDateTime: ", exe) + 12;
  EXPECT_EQ(log.substr(stamp + 2, 1) + log.substr(stamp + 5, 1) + log.substr(stamp + 8, 1), "// ") << log.substr(stamp, 20);
  EXPECT_NE(log.find("\r\nCompanyName: Tovik\r\nProductName: Tovik Sparlo\r\nProductVersion: 1.0.0.0\r\n"
                     "FileVersion: 1.0.0.0\r\n", exe),
            std::string::npos);
  EXPECT_NE(log.find("ExeName: " + program.Files.ProgramFolder + "PelnorRun\r\nSize: \r\nDateTime: \r\n"
                     "CompanyName: \r\n"),
            std::string::npos);
  EXPECT_EQ(log.rfind("[System Info Begin]\r\n", 0), 0u);
  EXPECT_NE(log.find("\r\n\r\nshared line\r\nuser line\r\n"), std::string::npos);
  // The installed printer's block, its caps as hexadecimal masks.
  const auto target = log.find("[Target Printer Begin]\r\nPrinter Name: Desk\r\n");
  ASSERT_NE(target, std::string::npos);
  EXPECT_NE(log.find("PixelsPerInch: (600, 600)", target), std::string::npos);
  EXPECT_NE(log.find("SHADEBLENDCAPS: 0       \r\n", target), std::string::npos);
  const auto raster = log.find("RASTERCAPS: ", target);
  ASSERT_NE(raster, std::string::npos);
  EXPECT_EQ(log.substr(raster + 12, 4).find_first_not_of("0123456789ABCDEF"), std::string::npos);
  // A printer that is not installed gives zeros and nameless entries.
  const auto product = log.find("[Sparlo Printer Begin]\r\nPrinter Name: Tovik Sparlo\r\nPixelsPerInch: (0, 0)");
  EXPECT_NE(product, std::string::npos);
  EXPECT_NE(log.find("\r\n: 0000\r\n", product), std::string::npos);
  EXPECT_EQ(log.find("s3cret"), std::string::npos);
  EXPECT_EQ(log.find("Password"), std::string::npos);
  // No stored level: the two names, then the failure line.
  EXPECT_NE(log.find("PrinterName: Tovik Sparlo\r\nTargetPrinterName: Desk\r\n"
                     "An exception raised while reading Sparlo settings from the registry.\r\n"),
            std::string::npos);
  // A log that begins with a report is left alone.
  EXPECT_FALSE(WriteSupportReport(program));
  EXPECT_EQ(Log(), log);
  EXPECT_FALSE(std::filesystem::exists(program.Files.UserLogFile + ".report.tmp"));
}

TEST_F(SupportReport, WithoutALogTheReportStandsAloneAndAMissingPortIsReported) {
  SetRegistryString(win::HKEY_CURRENT_USER, kKey, "PrinterName", "");
  std::filesystem::create_directories(program.Files.UserDataFolder);
  ASSERT_TRUE(WriteSupportReport(program));  // no log yet: the report alone
  const std::string log = Log();
  EXPECT_NE(log.find("An exception raised while reading the Hesk port monitor settings"), std::string::npos);
  EXPECT_NE(log.find("[Target Printer End]\r\n\r\n"), std::string::npos);
  EXPECT_EQ(log.find("shared"), std::string::npos);
}

// The shared log lies in a folder every user writes in: a FIFO put there in
// its place is passed over, where reading it would wait for a writer for ever.
TEST_F(SupportReport, ASharedLogThatIsAFifoIsPassedOver) {
  WriteFile(program.Files.UserLogFile, "user line\r\n");
  std::filesystem::create_directories(root / "shared");
  ASSERT_EQ(mkfifo(program.Files.SharedLogFile.c_str(), 0666), 0);
  ASSERT_TRUE(WriteSupportReport(program));
  EXPECT_NE(Log().find("[Target Printer End]\r\n\r\nuser line\r\n"), std::string::npos) << Log();
}

// Texts are read as the settings reads take them: one that is missing is
// empty; only a missing number, a value of another type or a key that is not
// there gives the group's failure line.
TEST_F(SupportReport, AMissingTextIsEmptyWhereAMissingNumberOrAnotherTypeFails) {
  using win::HKEY_CURRENT_USER;
  using win::HKEY_LOCAL_MACHINE;
  const std::string installFailed = "An exception raised while reading installation info from the registry.\r\n";
  const std::string settingsFailed = "An exception raised while reading Sparlo settings from the registry.\r\n";
  struct Case {
    const char* what;
    std::function<void()> set;
    std::string expected;
  } cases[] = {
      {"no InstallDir",
       [] { SetRegistryString(HKEY_LOCAL_MACHINE, kKey, "ProductVersion", "1.0.0"); },
       "[Registry Info Begin]\r\nInstallDir: \r\nProductCode: \r\nProductVersion: 1.0.0\r\n"},
      {"no product key", [] {}, "[Registry Info Begin]\r\n" + installFailed},
      {"an InstallDir that is a number",
       [] { testing_support::SetRegistryNumber(HKEY_LOCAL_MACHINE, kKey, "InstallDir", 1); },
       "[Registry Info Begin]\r\n" + installFailed},
      {"no PrinterName",
       [] {
         SetRegistryString(HKEY_CURRENT_USER, kKey, "TargetPrinterName", "Desk");
         testing_support::SetRegistryNumber(HKEY_CURRENT_USER, kKey, "SavingsPercentage", 30);
         testing_support::SetRegistryNumber(HKEY_CURRENT_USER, kKey, "CheckPrintMode", 5);
       },
       "\r\nPrinterName: \r\nTargetPrinterName: Desk\r\nSavingsPercentage: 30\r\nCheckPrintMode: 1\r\n"
       "An exception raised while reading the Hesk port monitor settings"},
      {"no settings key", [] {}, "\r\n" + settingsFailed},
      {"no TargetPrinterName and no level",
       [] { SetRegistryString(HKEY_CURRENT_USER, kKey, "PrinterName", "Tovik Sparlo"); },
       "\r\nPrinterName: Tovik Sparlo\r\nTargetPrinterName: \r\n" + settingsFailed},
      // The Run key, which every Windows has, is made here with its first value.
      {"no Run key", [] {}, "\r\nAutoRun: \r\n[Registry Info End]"},
      {"an autostart value that is a number",
       [] { testing_support::SetRegistryNumber(HKEY_LOCAL_MACHINE, kRunKey, "Sparlo", 1); },
       "\r\nAn exception raised while reading the autorun setting from the registry.\r\n[Registry Info End]"},
  };
  std::filesystem::create_directories(program.Files.UserDataFolder);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (win::HKEY hive : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) win::RegDeleteTreeA(hive, kKey);
    std::filesystem::remove(program.Files.UserLogFile);
    c.set();
    ASSERT_TRUE(WriteSupportReport(program));
    EXPECT_NE(Log().find(c.expected), std::string::npos) << Log();
  }
}

// The OS line names the Windows version the platform reports.
TEST_F(SupportReport, TheOsLineNamesTheWindowsVersion) {
  std::filesystem::create_directories(program.Files.UserDataFolder);
  ASSERT_TRUE(WriteSupportReport(program));
  EXPECT_NE(Log().find("\r\nOS: Unknown\r\n"), std::string::npos) << Log();  // the default 10.0 is none of them
  std::filesystem::remove(program.Files.UserLogFile);
  SetRegistryString(win::HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "CurrentVersion",
                    "5.1");
  ASSERT_TRUE(WriteSupportReport(program));
  EXPECT_NE(Log().find("\r\nOS: WinXP\r\n"), std::string::npos) << Log();

  struct Case {
    win::DWORD platform, major, minor;
    const char* servicePack;
    const char* name;
  } cases[] = {
      {1, 4, 0, "", "Win95"},         {1, 4, 0, " C", "Win95OSR2"},  {1, 4, 10, "", "Win98"},
      {1, 4, 10, " A", "Win98SE"},    {1, 4, 90, "", "WinME"},       {1, 5, 0, "", "Unknown"},
      {2, 3, 10, "", "WinNT31"},      {2, 3, 50, "", "WinNT35"},     {2, 3, 51, "", "WinNT351"},
      {2, 4, 0, "Service Pack 6", "WinNT4"}, {2, 5, 0, "", "Win2000"}, {2, 5, 1, "", "WinXP"},
      {2, 5, 2, "", "Win2003"},       {2, 6, 0, "", "WinVista"},     {2, 6, 1, "", "Unknown"},
      {2, 10, 0, "", "Unknown"},      {0, 3, 10, "", "Unknown"},
  };
  for (const Case& c : cases) {
    win::OSVERSIONINFOA version{sizeof version, c.major, c.minor, 0, c.platform, {}};
    std::snprintf(version.szCSDVersion, sizeof version.szCSDVersion, "%s", c.servicePack);
    EXPECT_EQ(OsName(version), c.name) << c.platform << " " << c.major << "." << c.minor << " '" << c.servicePack << "'";
  }
}

TEST(SupportReportSizes, FormatSizeUsesTheNextUnitFrom1024AndTheShortVersionStopsAtTheSecondDot) {
  EXPECT_EQ(FormatSize(1023), "1023 Bytes");
  EXPECT_EQ(FormatSize(1536), "1.5 KB");
  EXPECT_EQ(FormatSize(2u << 20), "2 MB");
  EXPECT_EQ(FormatSize(3ull << 30), "3 GB");
  EXPECT_EQ(CTarvoFileInfo::ShortVersion("4.0.1.2"), "4.0");
  EXPECT_EQ(CTarvoFileInfo::ShortVersion("4.0"), "4.0");
  EXPECT_EQ(CTarvoFileInfo::ShortVersion(""), "");
}

}  // namespace
