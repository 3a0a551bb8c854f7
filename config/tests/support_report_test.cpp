#include "support_report.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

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
