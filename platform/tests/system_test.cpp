/*
 * Checks the Win32-style calls against the machine root of MachineRootTest: special and per-user
 * folders, temp names, the user name, the Administrators list, environment expansion and GUIDs.
 * The test that changes SPARLO_USER restores "tester", whose folders the other tests expect.
 */
#include "platform/system.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/errors.h"
#include "platform/file.h"
#include "platform/guid.h"
#include "platform/registry.h"
#include "testing/machine_root_fixture.h"

using namespace win;

class SystemTest : public testing_support::MachineRootTest {};

TEST_F(SystemTest, SpecialFoldersLiveBelowTheMachineRoot) {
  struct Case {
    int csidl;
    std::string relative;
  } cases[] = {{CSIDL_APPDATA, "Users/tester/AppData/Roaming"},
               {CSIDL_COMMON_APPDATA, "ProgramData"},
               {CSIDL_COMMON_DOCUMENTS, "Users/Public/Documents"},
               {CSIDL_SYSTEM, "Windows/System32"},
               {CSIDL_WINDOWS, "Windows"}};
  // CSIDL_FLAG_CREATE makes the call create each folder, which the directory check relies on.
  for (const auto& c : cases) {
    char path[MAX_PATH] = "";
    ASSERT_EQ(SHGetFolderPathA(nullptr, c.csidl | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
    EXPECT_EQ(std::string(path), root / c.relative);
    EXPECT_NE(GetFileAttributesA(path) & FILE_ATTRIBUTE_DIRECTORY, 0u);
  }
  char path[MAX_PATH];
  // An unlisted id must fail with a negative HRESULT; path is not inspected.
  EXPECT_LT(SHGetFolderPathA(nullptr, 0x7777, nullptr, 0, path), 0);
}

// A user's folders are one folder below Users, named as the user's hive is.
TEST_F(SystemTest, AUserNameNeverLeadsOutOfItsOwnFolder) {
  // Folders are the user name lowercased and percent-encoded ("/" is %2F, "\\" %5C, space %20,
  // newline %0A, ".." %2E%2E), so no name leaves Users.
  struct Case {
    const char* user;
    std::string folder;
  } cases[] = {{"Tester", "tester"},
               {"../../etc", "..%2F..%2Fetc"},
               {"..", "%2E%2E"},
               {"line\nbreak", "line%0Abreak"},
               {"a b/c\\d", "a%20b%2Fc%5Cd"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.user);
    setenv("SPARLO_USER", c.user, 1);
    char path[MAX_PATH] = "";
    ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
    EXPECT_EQ(std::string(path), root / ("Users/" + c.folder + "/AppData/Roaming"));
    ASSERT_GT(GetTempPathA(sizeof path, path), 0u);
    EXPECT_EQ(std::string(path), root / ("Users/" + c.folder + "/AppData/Local/Temp/"));
  }
  setenv("SPARLO_USER", "tester", 1);
}

TEST_F(SystemTest, TempNamesAreUniqueAndCreated) {
  char temp[MAX_PATH];
  // n excludes the terminator, so a 3-byte buffer gets back n + 1.
  DWORD n = GetTempPathA(sizeof temp, temp);
  ASSERT_GT(n, 0u);
  EXPECT_EQ(std::string(temp), root / "Users/tester/AppData/Local/Temp/");
  EXPECT_EQ(GetTempPathA(3, temp), n + 1);  // too small: the size needed
  GetTempPathA(sizeof temp, temp);
  char a[MAX_PATH], b[MAX_PATH];
  // Only three characters of the prefix are used: names start "$xy".
  ASSERT_NE(GetTempFileNameA(temp, "$xyz", 0, a), 0u);
  ASSERT_NE(GetTempFileNameA(temp, "$xyz", 0, b), 0u);
  EXPECT_STRNE(a, b);
  EXPECT_EQ(std::string(a).rfind(std::string(temp) + "$xy", 0), 0u);
  EXPECT_NE(GetFileAttributesA(a), INVALID_FILE_ATTRIBUTES);
  char fixed[MAX_PATH];
  // The name is prefix, unique in hex and ".tmp": "q1A.tmp".
  EXPECT_EQ(GetTempFileNameA(temp, "q", 0x1A, fixed), 0x1Au);
  EXPECT_EQ(std::string(fixed), std::string(temp) + "q1A.tmp");
}

TEST_F(SystemTest, UserNameUsesTheTwoCallConvention) {
  DWORD size = 0;
  EXPECT_FALSE(GetUserNameA(nullptr, &size));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  // 7 is the six letters of "tester" plus the terminator.
  EXPECT_EQ(size, 7u);
  char name[16];
  size = sizeof name;
  ASSERT_TRUE(GetUserNameA(name, &size));
  EXPECT_STREQ(name, "tester");
}

TEST_F(SystemTest, AdministratorsAreTheUsersOfThePlatformList) {
  EXPECT_FALSE(IsUserAnAdmin());  // no list
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tovik\\Platform", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  auto set = [&](DWORD type, const std::string& value) {
    // The byte count includes every NUL: 5 + 1 + 7 + 1 + 1 = 15.
    ASSERT_EQ(RegSetValueExA(key, "Administrators", 0, type, reinterpret_cast<const BYTE*>(value.data()),
                             DWORD(value.size())),
              ERROR_SUCCESS);
  };
  set(REG_MULTI_SZ, std::string("alice\0tester2\0\0", 15));
  // Names compare whole, so "tester2" is not "tester".
  EXPECT_FALSE(IsUserAnAdmin());
  set(REG_MULTI_SZ, std::string("alice\0TESTER\0\0", 14));
  // The comparison ignores case.
  EXPECT_TRUE(IsUserAnAdmin());
  set(REG_SZ, "tester");  // not a list
  EXPECT_FALSE(IsUserAnAdmin());
  RegCloseKey(key);
}

TEST_F(SystemTest, ExpandEnvironmentStringsKeepsUnknownNames) {
  setenv("SPARLO_TEST_VAR", "value", 1);
  char out[64];
  DWORD n = ExpandEnvironmentStringsA("a%SPARLO_TEST_VAR%b%NOPE_NOT_SET%", out, sizeof out);
  EXPECT_STREQ(out, "avalueb%NOPE_NOT_SET%");
  // The count includes the terminator: 22 for a 21-character result.
  EXPECT_EQ(n, std::string(out).size() + 1);
}

TEST_F(SystemTest, NewGuidsAreRandomVersion4Identifiers) {
  GUID a{}, b{};
  ASSERT_EQ(CoCreateGuid(&a), S_OK);
  ASSERT_EQ(CoCreateGuid(&b), S_OK);
  EXPECT_NE(std::memcmp(&a, &b, sizeof a), 0);
  // Version 4 sits in Data3's top four bits, and the RFC 4122 variant puts 10 in Data4[0]'s top
  // two bits.
  EXPECT_EQ(a.Data3 >> 12, 4);
  EXPECT_EQ(a.Data4[0] & 0xC0, 0x80);
  EXPECT_EQ(CoCreateGuid(nullptr), E_POINTER);
}
