/*
 * Tests the system helpers on a per-test machine root. Shell-folder subfolders are created and
 * returned with a trailing separator, or as an empty string when they cannot be made. PathExists
 * tells files from folders, and the Windows version comes from registry values. The mutex and
 * environment-block helpers report their failures through the log. GetDefaultUserTempFolder is
 * checked for its order of sources: TEMP, then TMP, then the default user's registry TEMP, then
 * the Windows folder.
 */
#include "support/sys_utils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/handle.h"
#include "platform/registry.h"
#include "platform/sync.h"
#include "support/support_log.h"
#include "testing/machine_root_fixture.h"

using namespace win;

class SysUtilsTest : public testing_support::MachineRootTest {};

TEST_F(SysUtilsTest, SubfoldersAreMadeBelowTheShellFolders) {
  CHeapString appData = GetAppDataSubfolder("Tovik", "Sparlo");
  ASSERT_NE(appData.GetText(), nullptr);
  // The subfolder is created as well as returned, with a trailing separator; the system folder at
  // the end has none.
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
  // A plain file named like the group stops its folder from being made, so the call returns a
  // string with no buffer.
  testing_support::WriteFile(std::string(base.GetText()) + "/Blocked", "a file where the folder should go");
  CHeapString result = GetCommonAppDataSubfolder("Blocked", "Sparlo");
  EXPECT_EQ(result.GetText(), nullptr);
}

TEST_F(SysUtilsTest, PathExistsHonoursTheDirectoryFlag) {
  std::string file = testing_support::WriteFile(root / "f.txt", "x");
  EXPECT_TRUE(PathExists(file.c_str(), false));
  EXPECT_FALSE(PathExists(file.c_str(), true));
  // The root itself is a folder, so the check passes with the directory flag set.
  EXPECT_TRUE(PathExists(root.Path().c_str(), true));
  EXPECT_FALSE(PathExists((root / "missing").c_str(), false));
}

TEST_F(SysUtilsTest, WindowsVersionComesFromTheRegistry) {
  // The fresh machine root gives 1000. Writing "5.1" then gives 501, which is the major number
  // times 100 plus the minor.
  EXPECT_EQ(GetWinNTVersion(), 1000);
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            0);
  RegSetValueExA(key, "CurrentVersion", 0, REG_SZ, reinterpret_cast<const BYTE*>("5.1"), 4);
  EXPECT_EQ(GetWinNTVersion(), 501);
  DWORD windows9x = 1;
  // A PlatformId of 1 makes the result 0, whatever CurrentVersion says.
  RegSetValueExA(key, "PlatformId", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&windows9x), sizeof windows9x);
  EXPECT_EQ(GetWinNTVersion(), 0);
  RegCloseKey(key);
}

TEST_F(SysUtilsTest, ThreadsHaveNoTokenToDuplicate) {
  EXPECT_EQ(DuplicateThreadToken(), INVALID_HANDLE_VALUE);
}

class SysUtilsLogTest : public SysUtilsTest {
 protected:
  void SetUp() override {
    log = root / "support.log";
    SetLogFileName(log.c_str());
    SetLogThreshold(2);
  }
  // Clearing the log file name keeps later tests from writing into this test's file.
  void TearDown() override { SetLogFileName(""); }
  // Gives "" when nothing was logged and the file was never created.
  std::string Log() { return PathExists(log.c_str(), false) ? testing_support::ReadFile(log) : ""; }
  std::string log;
};

TEST_F(SysUtilsLogTest, AMutexHeldElsewhereTimesOutWithoutFailingButCannotBeReleased) {
  HANDLE busy = CreateMutexA(nullptr, FALSE, nullptr);
  std::promise<void> taken, done;
  // The owner holds the mutex until "done" is set, so the main thread's 10-unit wait ends without
  // getting it.
  std::thread owner([&] {
    WaitForSingleObject(busy, INFINITE);
    taken.set_value();
    done.get_future().wait();
    ReleaseMutex(busy);
  });
  taken.get_future().wait();
  // WaitForMutex counts a timeout as success. Only the release by a thread that does not own the
  // mutex fails, and that failure is logged.
  EXPECT_TRUE(WaitForMutex(busy, 10));
  EXPECT_FALSE(ReleaseMutexLogged(busy));
  done.set_value();
  owner.join();
  EXPECT_NE(Log().find("ReleaseMutex() failed!\r\n"), std::string::npos) << Log();

  // Once the owner has released it, this thread gets the mutex and can release it itself.
  EXPECT_TRUE(WaitForMutex(busy, 1000));
  EXPECT_TRUE(ReleaseMutexLogged(busy));
  // A null handle and INVALID_HANDLE_VALUE both make the wait fail.
  EXPECT_FALSE(WaitForMutex(nullptr, 10));
  EXPECT_FALSE(WaitForMutex(INVALID_HANDLE_VALUE, 10));
  EXPECT_FALSE(ReleaseMutexLogged(nullptr));
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  EXPECT_FALSE(ReleaseMutexLogged(event));  // not a mutex
  CloseHandle(event);
  CloseHandle(busy);
}

TEST_F(SysUtilsLogTest, WithoutTheUserEnvironmentLibraryABlockCannotBeDestroyed) {
  // The call fails and logs that the library could not be loaded.
  EXPECT_FALSE(DestroyEnvironmentBlockDynamic(nullptr));
  EXPECT_NE(Log().find("Could not load userenv.dll!\r\n"), std::string::npos) << Log();
}

class DefaultUserTempFolderTest : public SysUtilsTest {
 protected:
  void SetUp() override {
    // TEMP and TMP are saved and cleared, so each test starts with only the registry and the
    // Windows folder as sources; TearDown puts the saved values back.
    for (const char* name : {"TEMP", "TMP"}) {
      if (const char* value = std::getenv(name)) saved.emplace_back(name, value);
      unsetenv(name);
    }
  }
  void TearDown() override {
    unsetenv("TEMP");
    unsetenv("TMP");
    unsetenv("SPARLO_TEST_TEMP");
    for (const auto& [name, value] : saved) setenv(name.c_str(), value.c_str(), 1);
  }
  static void SetDefaultUserTemp(const char* text) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_USERS, ".DEFAULT\\Environment", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              0);
    RegSetValueExA(key, "TEMP", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(text), DWORD(std::strlen(text) + 1));
    RegCloseKey(key);
  }
  static std::string Folder() {
    CHeapString folder = GetDefaultUserTempFolder();
    return folder.GetText() ? folder.GetText() : "";
  }
  std::vector<std::pair<std::string, std::string>> saved;
};

TEST_F(DefaultUserTempFolderTest, TheEnvironmentComesFirstThenTheDefaultUserThenTheWindowsFolder) {
  // With neither variable set and no registry value, the result is the Windows folder under the
  // root.
  EXPECT_EQ(Folder(), root / "Windows");
  // The registry value names an environment variable, which must be set for the expansion to give
  // a real path.
  SetDefaultUserTemp("%SPARLO_TEST_TEMP%/Temp");
  setenv("SPARLO_TEST_TEMP", "/srv/default", 1);
  EXPECT_EQ(Folder(), "/srv/default/Temp");  // expanded, no separator appended
  setenv("TMP", "/tmp/b", 1);
  EXPECT_EQ(Folder(), "/tmp/b");
  setenv("TEMP", "/tmp/a", 1);
  EXPECT_EQ(Folder(), "/tmp/a");
  setenv("TEMP", std::string(1025, 'x').c_str(), 1);  // too long: TMP is next
  EXPECT_EQ(Folder(), "/tmp/b");
}
