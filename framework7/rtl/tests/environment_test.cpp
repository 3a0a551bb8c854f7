/*
 * Tests the environment, folder and shell services and RTL shutdown against FakeOs, which supplies
 * the module file name, numbered special folders and machine registry strings, and records shell
 * calls. SetUp fills the fake before StartupRtl so the services read these values; TearDown shuts
 * the RTL down. The shutdown test shuts down itself and restarts at its end, so TearDown still has
 * a running RTL to stop.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "fake_os.h"
#include "framework7/rtl/diagnostics.h"
#include "framework7/rtl/environment.h"
#include "framework7/rtl/exceptions.h"
#include "framework7/rtl/memory_service.h"
#include "framework7/rtl/shell.h"
#include "framework7/rtl/startup.h"
#include "framework7/rtl/vcl_environment.h"
#include "testing/machine_root_fixture.h"

namespace fw7 {
namespace {

// A program "app" in folder P of the machine root, with the user's
// application-data and documents folders beside it.
class EnvironmentTest : public testing_support::MachineRootTest {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(root / "P");
    os.moduleFileName = testing_support::WriteFile(root / "P/app", "");
    os.folders[26] = root / "AppData";
    os.folders[5] = root / "Documents";
    StartupRtl();
  }
  void TearDown() override { ShutdownRtl(); }
  testing::FakeOs os;
};

TEST_F(EnvironmentTest, FoldersAndSettingsFiles) {
  // The application folder is the module's folder with a trailing separator; its own settings file
  // is "_app.ini" there.
  EXPECT_EQ(CEnvironment::GetAppFolder(), root / "P/");
  EXPECT_EQ(CEnvironment::GetSettingsFileName(), root / "P/_app.ini");
  EXPECT_EQ(CVclEnvironment::GetDataFolder(), root / "P/_Files/");
  EXPECT_EQ(CVclEnvironment::GetTemplatesFolder(), root / "P/_Files/Templates/");
  EXPECT_EQ(CVclEnvironment::GetUserDataFolder(), root / "AppData/app/");
  EXPECT_EQ(CVclEnvironment::GetUserDocumentsFolder(), root / "Documents/app/");
  // By default the user settings live in the user's application-data folder under the program's
  // name.
  EXPECT_EQ(CVclEnvironment::GetSettingsFileName(), root / "AppData/app/app.ini");
  testing_support::WriteFile(root / "P/app.ini", "");
  // Once app.ini exists beside the program, that file is chosen instead, and writes go to it in
  // INI form with CRLF lines.
  EXPECT_EQ(CVclEnvironment::GetSettingsFileName(), root / "P/app.ini");
  CVclEnvironment::GetProperties().WriteString("Form", "Left", "10");
  EXPECT_EQ(testing_support::ReadFile(root / "P/app.ini"), "[Form]\r\nLeft=10\r\n");
}

TEST_F(EnvironmentTest, SpecialFolders) {
  EXPECT_EQ(CEnvironment::GetSpecialFolder(0), root / "AppData/");
  EXPECT_EQ(CEnvironment::GetSpecialFolder(10), root / "Documents/");
  // A supported type with no folder in the fake yields an empty string rather than an error.
  EXPECT_EQ(CEnvironment::GetSpecialFolder(4), "");  // unknown here: empty
  os.machineStrings["SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\ProgramFilesDir"] = "/opt";
  // Type 11 is read from the machine registry string, and a separator is added.
  EXPECT_EQ(CEnvironment::GetSpecialFolder(11), "/opt/");
  for (int bad : {2, 20, -1}) {
    try {
      CEnvironment::GetSpecialFolder(bad);
      FAIL() << bad;
    } catch (const CSystemException& e) {
      EXPECT_EQ(e.Message(), "Folder type (" + std::to_string(bad) + ") not supported.");
    }
  }
  os.folders[46] = root / "Public";
  // Type 2 is refused while the fake has no folder for it and resolves once that folder entry is
  // set.
  EXPECT_EQ(CEnvironment::GetSpecialFolder(2), root / "Public/");
}

TEST_F(EnvironmentTest, ShellQuotesOnceAndOpensWebAddressesInTheBrowser) {
  // Spaces are trimmed and a name with spaces is quoted once; a quoted name and a web address are
  // left alone.
  EXPECT_EQ(CShellService::PrepareFileName("  my file.txt "), "\"my file.txt\"");
  EXPECT_EQ(CShellService::PrepareFileName("\"my file.txt\""), "\"my file.txt\"");
  EXPECT_EQ(CShellService::PrepareFileName("http://host/a b"), "http://host/a b");
  const std::string browser = testing_support::WriteFile(root / "browser", "");
  os.machineStrings["SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\IEXPLORE.EXE\\"] = browser;
  // A web address runs the browser found in the registry, with the given parameters placed before
  // the address.
  EXPECT_TRUE(CShellService::Succeeded(CShellService::Execute("http://example.invalid/", "-new")));
  ASSERT_EQ(os.shellCalls.size(), 1u);
  EXPECT_EQ(os.shellCalls[0].file, browser);
  EXPECT_EQ(os.shellCalls[0].parameters, "-new http://example.invalid/");
  // A shell result of 2 counts as failure.
  os.shellResult = 2;
  EXPECT_FALSE(CShellService::Succeeded(CShellService::Execute("doc.pdf")));
  EXPECT_EQ(os.shellCalls[1].file, "doc.pdf");
}

TEST_F(EnvironmentTest, ListenersResolveMissingPrograms) {
  const std::string tool = testing_support::WriteFile(root / "P/_Files/tool.exe", "");
  std::string name = "tool.exe";
  // A bare program name found in the data folder "_Files" resolves to its full path.
  EXPECT_EQ(CShellService::PrepareFileName(name), tool);
  const std::string other = testing_support::WriteFile(root / "elsewhere/other.exe", "");
  // Otherwise the name is looked up in the "Applications" section of the environment properties.
  CEnvironment::GetProperties().WriteString("Applications", "other.exe", other);
  EXPECT_EQ(CShellService::PrepareFileName("other.exe"), other);
}

TEST_F(EnvironmentTest, TitleAndSystemInformation) {
  EXPECT_EQ(CVclEnvironment::GetTitle(), "app");
  CVclEnvironment::GetApplicationInfo().ProductName = "Sparlo";
  // Once a product name is set, it replaces the program name as the title.
  EXPECT_EQ(CVclEnvironment::GetTitle(), "Sparlo");
  EXPECT_FALSE(CVclEnvironment::SystemInfoExists());
  // Even without system information present, the run reports success and goes through a hidden
  // shell call.
  EXPECT_TRUE(CVclEnvironment::RunSystemInfo());
  EXPECT_TRUE(os.shellCalls.back().hidden);
  EXPECT_NE(CShellService::BroadcastMessage(), 0u);
}

TEST_F(EnvironmentTest, ShutdownFreesTheUnitsStateBeforeTheLeakReport) {
  CEnvironment::GetProperties();
  CVclEnvironment::GetApplicationInfo();
  auto* leaked = New<CObject>();
  CTrace::SetEnabled(true);
  ShutdownRtl();
  CTrace::SetEnabled(false);
  // The report names the one object left, not the units' own state.
  const std::string log = testing_support::ReadFile(root / "P/app.log");
  // The leak report must list the object made here and not the properties or application info,
  // which shutdown frees first.
  EXPECT_NE(log.find("[Memory guard]\r\n" + CMemoryService::ObjectKey(leaked) + "\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("CIniFileProperties"), std::string::npos);
  EXPECT_EQ(log.find("CApplicationInfo"), std::string::npos);
  Free(leaked);
  // Restarts so that TearDown's shutdown meets a running RTL.
  StartupRtl();
}

}  // namespace
}  // namespace fw7
