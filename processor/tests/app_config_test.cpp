/*
 * Tests CAppConfig, which is built from a program folder path. It finds the installation through a
 * machine-wide registry key, creates a per-user and a shared data folder named after the group and
 * product, and reads per-user settings, correcting each value as it goes. Every test runs in a
 * MachineRootTest root that holds both the registry and the file tree. SetUp writes the install
 * folder and product version into the machine key and creates the program folder before any
 * CAppConfig is built. Further tests cover reg.ini moving the registry path, parsing that path,
 * saving the print-job cancellation flag, starting the settings dialog and Dump's log output.
 */
#include "processor/app_config.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/system.h"
#include "processor/reg_ini.h"
#include "processor_test_support.h"
#include "support/message_table.h"
#include "support/runtime_error.h"
#include "support/support_log.h"
#include "testing/machine_root_fixture.h"

using namespace win;
using namespace processor_test;

namespace {

// The same key path is used under HKEY_LOCAL_MACHINE for the installation and under
// HKEY_CURRENT_USER for the user's settings. Its last two parts become the group and product names
// the tests expect, unless a reg.ini names another path.
constexpr const char* kSettingsKey = "SOFTWARE\\Ulmer\\Sparlo";

class AppConfigTest : public testing_support::MachineRootTest {
 protected:
  // The log file is named first so that lines logged while a CAppConfig is built go to `log`. The
  // machine key must exist before construction, because without it the constructor throws, as the
  // missing-installation case shows.
  void SetUp() override {
    SetLogFileName(log.c_str());
    SetString(HKEY_LOCAL_MACHINE, kSettingsKey, "InstallDir", installDir);
    SetString(HKEY_LOCAL_MACHINE, kSettingsKey, "ProductVersion", "2.1.0");
    // programFolder ends in a slash, so the reg.ini test can add the file name to it directly.
    std::filesystem::create_directories(programFolder);
  }

  std::string log = root / "sparlo.log";
  // This path has no trailing slash, and CAppConfig adds one, which is why the tests expect
  // installDir + "/".
  std::string installDir = root / "Program Files/Tovik Sparlo";
  std::string programFolder = root / "bin/";
};

// Only the machine key exists, so the per-user settings key is absent and every setting keeps its
// default.
TEST_F(AppConfigTest, CreateFindsTheInstallationAndMakesTheDataFolders) {
  CAppConfig config(programFolder.c_str());
  EXPECT_EQ(config.AppGroupName, "Ulmer");
  EXPECT_EQ(config.AppName, "Sparlo");
  EXPECT_EQ(config.AppTitle, "Tovik Sparlo");
  EXPECT_EQ(config.InstallDir, installDir + "/");
  EXPECT_EQ(config.ProductVersion, "2.1.0");
  // The per-user folder is the roaming AppData folder under root with the group and product added,
  // ending in a slash; the constructor also creates it.
  EXPECT_EQ(config.AppDataDir, root / "Users/tester/AppData/Roaming/Ulmer/Sparlo/");
  EXPECT_TRUE(std::filesystem::is_directory(config.AppDataDir));
  EXPECT_EQ(config.CommonAppDataDir, root / "Users/Public/Documents/Ulmer/Sparlo/");
  EXPECT_TRUE(std::filesystem::is_directory(config.CommonAppDataDir));
  // The log name is the product name plus ".log" inside the per-user folder, not the file that
  // SetUp named.
  EXPECT_EQ(config.LogFileName, config.AppDataDir + "Sparlo.log");
  // No settings key: the defaults.
  EXPECT_EQ(config.SavingsPercentage, 0);
  EXPECT_EQ(config.ShowDialog, 1);
  EXPECT_EQ(config.LogLevel, 2);
  EXPECT_EQ(config.DefaultImageFormat, "jpeg");
  EXPECT_EQ(config.PrintOutFormat, "");
}

// The shared folder depends on both the version number and the platform id. NT 5.1 gives
// ProgramData, NT 6.0 gives Users/Public/Documents, and 10.0 with the non-NT platform id gives
// ProgramData again, so a high version number alone does not choose the Public Documents folder.
TEST_F(AppConfigTest, TheSharedFolderFollowsTheWindowsVersion) {
  struct Case {
    const char* version;
    DWORD platformId;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"5.1", VER_PLATFORM_WIN32_NT, root / "ProgramData/Ulmer/Sparlo/"},
      {"6.0", VER_PLATFORM_WIN32_NT, root / "Users/Public/Documents/Ulmer/Sparlo/"},
      {"10.0", VER_PLATFORM_WIN32_WINDOWS, root / "ProgramData/Ulmer/Sparlo/"},
  };
  const std::string versionKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    // Each case writes both values before it builds its own CAppConfig, so the result does not
    // depend on the case order.
    SetString(HKEY_LOCAL_MACHINE, versionKey, "CurrentVersion", c.version);
    SetNumber(HKEY_LOCAL_MACHINE, versionKey, "PlatformId", c.platformId);
    CAppConfig config(programFolder.c_str());
    EXPECT_EQ(config.CommonAppDataDir, c.expected);
  }
}

// Each case breaks a different step. An empty blockedFile deletes the whole machine key. Otherwise
// a plain file is placed where the group folder has to be created, so creating that data folder
// fails. The exception text must equal the message table's text for the code, while the first log
// line is a fixed English text.
TEST_F(AppConfigTest, AMissingInstallationOrFolderRaisesTheMessageText) {
  struct Case {
    const char* name;
    std::string blockedFile;  // a file where a folder must go; empty: the product key is missing
    int message;
    const char* logLine;
  };
  const std::vector<Case> cases = {
      {"product key", "", MSG_SPARLO_NOT_FOUND, "Sparlo Installation not found!"},
      {"user data", root / "Users/tester/AppData/Roaming/Ulmer", MSG_APPDATA_NOT_FOUND,
       "Application data folder not found!"},
      {"shared data", root / "Users/Public/Documents/Ulmer", MSG_COMMON_APPDATA_NOT_FOUND,
       "Common application data folder not found!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.blockedFile.empty()) {
      // This case must come first: the later cases write InstallDir back, but they never delete
      // the key.
      ASSERT_EQ(RegDeleteTreeA(HKEY_LOCAL_MACHINE, kSettingsKey), 0);
    } else {
      // The first case deleted the key, and without InstallDir the later cases would fail at the
      // installation check instead of at the folder they block.
      SetString(HKEY_LOCAL_MACHINE, kSettingsKey, "InstallDir", installDir);
      // Removing Users also removes the file that an earlier case left in the way, so only this
      // case's folder is blocked.
      std::filesystem::remove_all(root / "Users");
      testing_support::WriteFile(c.blockedFile, "not a folder");
    }
    // The log is deleted so that at(0) is this case's first line and not one from an earlier case.
    std::filesystem::remove(log);
    try {
      CAppConfig config(programFolder.c_str());
      // This line runs only when construction returned without throwing.
      ADD_FAILURE() << "no exception";
    } catch (const CRuntimeError& e) {
      EXPECT_STREQ(e.what(), GetMessageText(c.message));
    }
    EXPECT_EQ(LogLines(log).at(0), c.logLine);
  }
}

// Each case starts from an empty per-user key holding one value, so all other settings keep their
// defaults and only the named field is compared. A value of the wrong registry type is ignored,
// and the field keeps its default.
TEST_F(AppConfigTest, SettingsAreTakenAndNormalisedAsTheirTableSays) {
  struct Case {
    const char* value;
    DWORD type;
    std::string data;  // text, or the number in decimal
    std::string expected;
  };
  // At 259 characters this is the longest TargetPrinterName that is kept; with one more character
  // the value is dropped entirely and the field stays empty.
  const std::string longName(259, 'p');
  // Traced cases: PrintOutFormat accepts "pdf" and "Image" but turns "png" into empty.
  // DefaultImageFormat keeps "BMP16M" and "jpg" but turns "png" into "jpeg". LogLevel 7 is lowered
  // to 3, and 4294967295 becomes 0. SavingsPercentage 50 counts only as a DWORD. REG_EXPAND_SZ
  // text is kept without expanding %TEMP%.
  const std::vector<Case> cases = {
      {"PrintOutFormat", REG_SZ, "pdf", "pdf"},
      {"PrintOutFormat", REG_SZ, "Image", "Image"},
      {"PrintOutFormat", REG_SZ, "png", ""},
      {"DefaultImageFormat", REG_SZ, "png", "jpeg"},
      {"DefaultImageFormat", REG_SZ, "BMP16M", "BMP16M"},
      {"DefaultImageFormat", REG_SZ, "jpg", "jpg"},
      {"DefaultImageFormat", REG_DWORD, "1", "jpeg"},
      {"LogLevel", REG_DWORD, "7", "3"},
      {"LogLevel", REG_DWORD, "4294967295", "0"},
      {"LogLevel", REG_SZ, "1", "2"},
      {"SavingsPercentage", REG_DWORD, "50", "50"},
      {"SavingsPercentage", REG_SZ, "50", "0"},
      {"SavingsPercentage", REG_BINARY, "5000", "0"},
      {"ShowDialog", REG_SZ, "0", "1"},
      {"TargetPrinterName", REG_SZ, longName, longName},
      {"TargetPrinterName", REG_SZ, longName + "p", ""},
      {"TargetPrinterName", REG_EXPAND_SZ, "%TEMP%\\x", "%TEMP%\\x"},
      {"TargetPrinterName", REG_DWORD, "3", ""},
      {"GSVersion", REG_SZ, "7.05", "7.05"},
  };
  // Maps a value name to its field as text, with numbers converted by to_string, so that a single
  // expected column covers every type. "?" makes a misspelled value name fail its case.
  auto field = [](const CAppConfig& config, const std::string& name) -> std::string {
    if (name == "PrintOutFormat") return config.PrintOutFormat;
    if (name == "DefaultImageFormat") return config.DefaultImageFormat;
    if (name == "TargetPrinterName") return config.TargetPrinterName;
    if (name == "GSVersion") return config.GSVersion;
    if (name == "LogLevel") return std::to_string(config.LogLevel);
    if (name == "SavingsPercentage") return std::to_string(config.SavingsPercentage);
    if (name == "ShowDialog") return std::to_string(config.ShowDialog);
    return "?";
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " = " + c.data);
    // The return value is ignored because the key is absent on the first pass.
    RegDeleteTreeA(HKEY_CURRENT_USER, kSettingsKey);
    if (c.type == REG_SZ || c.type == REG_EXPAND_SZ) {
      SetString(HKEY_CURRENT_USER, kSettingsKey, c.value, c.data, c.type);
    } else if (c.type == REG_DWORD) {
      // stoul reads the decimal text; 4294967295 is the largest value that fits in a DWORD.
      SetNumber(HKEY_CURRENT_USER, kSettingsKey, c.value, static_cast<DWORD>(std::stoul(c.data)));
    } else {
      // REG_BINARY goes through SetString with its type, so the stored bytes are the characters
      // "5000".
      SetString(HKEY_CURRENT_USER, kSettingsKey, c.value, c.data, c.type);
    }
    CAppConfig config(programFolder.c_str());
    EXPECT_EQ(field(config, c.value), c.expected);
  }
}

// If ReadSettings runs when no user key exists, it does not reset fields to their defaults:
// SavingsPercentage and TargetPrinterName keep what was assigned. The format fields are still
// corrected ("tiff" becomes "" and "gif" becomes "jpeg").
TEST_F(AppConfigTest, ReadingWithoutTheSettingsKeyKeepsTheFieldsButStillNormalises) {
  CAppConfig config(programFolder.c_str());
  config.SavingsPercentage = 40;
  config.TargetPrinterName = "Office";
  config.PrintOutFormat = "tiff";
  config.DefaultImageFormat = "gif";
  config.ReadSettings();
  EXPECT_EQ(config.SavingsPercentage, 40);
  EXPECT_EQ(config.TargetPrinterName, "Office");
  EXPECT_EQ(config.PrintOutFormat, "");
  EXPECT_EQ(config.DefaultImageFormat, "jpeg");
}

// FindRegistrationPath returns the first Path value of the [Registration] section, if there is
// one. SplitRegistrationPath overwrites group and product only when the path has a usable group
// and product. The section header is matched by prefix and with exact case. A line of 260
// characters stops the reading. A single separator, an empty product or a product containing path
// characters leaves the defaults in place.
TEST(RegIni, TheRegistrationPathIsFoundAsTheFileIsRead) {
  struct Case {
    const char* name;
    std::string text;
    std::string group, product;  // the defaults when nothing usable is found
  };
  const std::string path = "Path=SOFTWARE\\Vendor1\\Tool1\\\n";
  const std::vector<Case> cases = {
      {"trailing backslash", "[Registration]\n" + path, "Vendor1", "Tool1"},
      {"CR LF", "[Registration]\r\nPath=SOFTWARE\\Vendor1\\Tool1\r\n", "Vendor1", "Tool1"},
      {"last line without end", "[Registration]\nPath=SOFTWARE\\Vendor1\\Tool1", "Vendor1", "Tool1"},
      {"other section first", "[Other]\nPath=SOFTWARE\\X\\Y\n[Registration]\n" + path, "Vendor1", "Tool1"},
      {"first Path wins", "[Registration]\n" + path + "Path=SOFTWARE\\X\\Y\n", "Vendor1", "Tool1"},
      {"section name is a prefix", "[Registration] ; installer\n" + path, "Vendor1", "Tool1"},
      {"259-character line", "[Registration]\n" + std::string(259, 'x') + "\n" + path, "Vendor1", "Tool1"},
      {"260-character line ends the reading", "[Registration]\n" + std::string(260, 'x') + "\n" + path, "Ulmer",
       "Sparlo"},
      {"section left", "[Registration]\n[Other]\n" + path, "Ulmer", "Sparlo"},
      {"section name with case", "[registration]\n" + path, "Ulmer", "Sparlo"},
      {"no section", path, "Ulmer", "Sparlo"},
      {"one separator", "[Registration]\nPath=Vendor1\\Tool1\n", "Ulmer", "Sparlo"},
      {"empty product", "[Registration]\nPath=SOFTWARE\\Vendor1\\\\\n", "Ulmer", "Sparlo"},
      {"name that is a path here", "[Registration]\nPath=SOFTWARE\\Vendor1\\../x\n", "Ulmer", "Sparlo"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The defaults are set beforehand because SplitRegistrationPath may leave both variables
    // unchanged.
    std::string group = "Ulmer", product = "Sparlo";
    if (auto found = FindRegistrationPath(c.text)) SplitRegistrationPath(*found, group, product);
    EXPECT_EQ(group, c.group);
    EXPECT_EQ(product, c.product);
  }
}

TEST_F(AppConfigTest, RegIniMovesEveryKeyAndFolder) {
  // The reg.ini in the program folder moves every use of the registry path. The machine key, the
  // user settings key, both folder names and the log name all follow Vendor1\Tool1.
  testing_support::WriteFile(programFolder + "reg.ini", "[Registration]\r\nPath=SOFTWARE\\Vendor1\\Tool1\\\r\n");
  SetString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor1\\Tool1", "InstallDir", root / "Tool1");
  // A setting stored only under the new user key proves that the settings are read from there too.
  SetNumber(HKEY_CURRENT_USER, "SOFTWARE\\Vendor1\\Tool1", "SavingsPercentage", 33);
  CAppConfig config(programFolder.c_str());
  EXPECT_EQ(config.AppGroupName, "Vendor1");
  EXPECT_EQ(config.AppName, "Tool1");
  EXPECT_EQ(config.InstallDir, root / "Tool1/");
  EXPECT_EQ(config.AppDataDir, root / "Users/tester/AppData/Roaming/Vendor1/Tool1/");
  EXPECT_EQ(config.CommonAppDataDir, root / "Users/Public/Documents/Vendor1/Tool1/");
  EXPECT_EQ(config.LogFileName, config.AppDataDir + "Tool1.log");
  EXPECT_EQ(config.SavingsPercentage, 33);
}

// In the first block no user key exists: the field is set, but the key is not created and the
// failure is logged. In the second block the key exists, so the value written by
// SetPrintJobCancellation is what ReadSettings reads back.
TEST_F(AppConfigTest, PrintJobCancellationIsWrittenOnlyIntoAnExistingKey) {
  {
    CAppConfig config(programFolder.c_str());
    config.SetPrintJobCancellation(1);
    EXPECT_EQ(config.PrintJobCancellation, 1);
    HKEY key = nullptr;
    // A nonzero result means the open failed, so the key is still absent.
    EXPECT_NE(RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key), 0);
    EXPECT_EQ(LogLines(log).at(0), "Set Print Job Cancelcation failed!");
  }
  SetNumber(HKEY_CURRENT_USER, kSettingsKey, "PrintJobCancellation", 1);
  CAppConfig config(programFolder.c_str());
  EXPECT_EQ(config.PrintJobCancellation, 1);
  config.SetPrintJobCancellation(0);
  // Setting the field to 5 shows that ReadSettings takes 0 from the registry rather than keeping
  // the field's value.
  config.PrintJobCancellation = 5;
  config.ReadSettings();
  EXPECT_EQ(config.PrintJobCancellation, 0);
}

// ShowSettingsDialog returns 0 when ShowDialog is 0, returns 0 when the install folder holds no
// program named after the product, and returns 1 after starting that program with "/dialog". It
// waits for the program to finish.
TEST_F(AppConfigTest, TheSettingsDialogRunsOnlyWhenAskedForAndIsWaitedFor) {
  const std::string arguments = root / "dialog-args";
  // The program linked below reads these variables and writes the arguments it received to
  // `arguments`.
  setenv("FAKE_GS_MODE", "record", 1);
  setenv("FAKE_GS_ARGS", arguments.c_str(), 1);
  SetNumber(HKEY_CURRENT_USER, kSettingsKey, "ShowDialog", 0);
  CAppConfig config(programFolder.c_str());
  EXPECT_EQ(config.ShowSettingsDialog(), 0);  // not wanted

  config.ShowDialog = 1;
  EXPECT_EQ(config.ShowSettingsDialog(), 0);  // no program to start
  // With no file, nothing was started.
  EXPECT_FALSE(std::filesystem::exists(arguments));

  std::filesystem::create_directories(installDir);
  // The program is looked up as the product name inside InstallDir, so the link is placed there.
  std::filesystem::create_symlink(testing_support::BinPath("processor_fake_gs"), installDir + "/Sparlo");
  EXPECT_EQ(config.ShowSettingsDialog(), 1);
  // Waited for: what the program wrote is there when the call returns.
  EXPECT_EQ(RecordedArguments(arguments), (std::vector<std::string>{installDir + "/Sparlo", "/dialog"}));
}

// Dump writes a bracketed product header, one line for each field and a final empty line. Numeric
// settings are written after "=" with two blanks (for example "SavingsPercentage =  25"), but
// CheckPrintMode is written with one.
TEST_F(AppConfigTest, DumpWritesTheSettings) {
  SetNumber(HKEY_CURRENT_USER, kSettingsKey, "SavingsPercentage", 25);
  SetString(HKEY_CURRENT_USER, kSettingsKey, "PrinterName", "Tovik Sparlo");
  SetString(HKEY_CURRENT_USER, kSettingsKey, "TargetPrinterName", "Office");
  CAppConfig config(programFolder.c_str());
  config.Dump();
  const std::vector<std::string> expected = {
      "[Sparlo]",
      "  - AppGroupName = Ulmer",
      "  - AppName = Sparlo",
      "  - AppTitle = Tovik Sparlo",
      "  - AppDataDir = " + config.AppDataDir,
      "  - CommonAppDataDir = " + config.CommonAppDataDir,
      "  - InstallDir = " + installDir + "/",
      "  - ProductVersion = 2.1.0",
      "  - LogFileName = " + config.LogFileName,
      "  - CheckPrintMode = 0",
      "  - SavingsPercentage =  25",
      "  - ShowDialog =  1",
      "  - LogLevel =  2",
      "  - EnhancedMicrLineQuality =  0",
      "  - PrinterName = Tovik Sparlo",
      "  - TargetPrinterName = Office",
      "",
  };
  EXPECT_EQ(LogLines(log), expected);
}

}  // namespace
