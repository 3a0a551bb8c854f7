#include "support/sys_utils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/registry.h"
#include "testing/machine_root_fixture.h"

using namespace win;

class SysUtilsTest : public testing_support::MachineRootTest {};

TEST_F(SysUtilsTest, SubfoldersAreMadeBelowTheShellFolders) {
  CHeapString appData = GetAppDataSubfolder("Tovik", "Sparlo");
  ASSERT_NE(appData.GetText(), nullptr);
  EXPECT_EQ(std::string(appData.GetText()), root / "Users/tester/AppData/Roaming/Tovik/Sparlo/");
  EXPECT_TRUE(PathExists(appData.GetText(), true));
  CHeapString common = GetCommonAppDataSubfolder("Tovik", "Sparlo");
  EXPECT_EQ(std::string(common.GetText()), root / "ProgramData/Tovik/Sparlo/");
  CHeapString documents = GetCommonDocumentsSubfolder("Tovik", "Sparlo");
  EXPECT_EQ(std::string(documents.GetText()), root / "Users/Public/Documents/Tovik/Sparlo/");
  EXPECT_EQ(std::string(GetSystemFolder().GetText()), root / "Windows/System32");
}

TEST_F(SysUtilsTest, AGroupThatCannotBeCreatedGivesTheEmptyString) {
  CHeapString base = GetCommonAppDataFolder();
  testing_support::WriteFile(std::string(base.GetText()) + "/Blocked", "a file where the folder should go");
  CHeapString result = GetCommonAppDataSubfolder("Blocked", "Sparlo");
  EXPECT_EQ(result.GetText(), nullptr);
}

TEST_F(SysUtilsTest, PathExistsHonoursTheDirectoryFlag) {
  std::string file = testing_support::WriteFile(root / "f.txt", "x");
  EXPECT_TRUE(PathExists(file.c_str(), false));
  EXPECT_FALSE(PathExists(file.c_str(), true));
  EXPECT_TRUE(PathExists(root.Path().c_str(), true));
  EXPECT_FALSE(PathExists((root / "missing").c_str(), false));
}

TEST_F(SysUtilsTest, WindowsVersionComesFromTheRegistry) {
  EXPECT_EQ(GetWinNTVersion(), 1000);
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            0);
  RegSetValueExA(key, "CurrentVersion", 0, REG_SZ, reinterpret_cast<const BYTE*>("5.1"), 4);
  EXPECT_EQ(GetWinNTVersion(), 501);
  DWORD windows9x = 1;
  RegSetValueExA(key, "PlatformId", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&windows9x), sizeof windows9x);
  EXPECT_EQ(GetWinNTVersion(), 0);
  RegCloseKey(key);
}
