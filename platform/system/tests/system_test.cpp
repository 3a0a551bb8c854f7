/*
 * Checks the Win32-style system calls against the per-test machine root of MachineRootTest. It
 * covers special and per-user folders, temp names, the user name, the administrator lists, the
 * machine root record, the modes of a user's private data, environment expansion and GUIDs.
 * Expected paths are built as `root / relative`, so every location sits below that root. Tests
 * that change SPARLO_USER set it back to "tester", whose folders the other tests expect.
 */
#include "platform/system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "platform/errors.h"
#include "platform/file.h"
#include "platform/guid.h"
#include "platform/machine_root.h"
#include "platform/machine_root_record.h"
#include "platform/registry.h"
#include "platform/handle.h"
#include "platform/sync.h"
#include "testing/machine_root_fixture.h"
#include "testing/registry_values.h"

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
  // Each folder is asked for with CSIDL_FLAG_CREATE, so the directory check passes only if the
  // call also created the folder.
  for (const auto& c : cases) {
    char path[MAX_PATH] = "";
    ASSERT_EQ(SHGetFolderPathA(nullptr, c.csidl | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
    EXPECT_EQ(std::string(path), root / c.relative);
    EXPECT_NE(GetFileAttributesA(path) & FILE_ATTRIBUTE_DIRECTORY, 0u);
  }
  char path[MAX_PATH];
  // An id outside the table must fail, and any negative HRESULT passes; path is not inspected.
  EXPECT_LT(SHGetFolderPathA(nullptr, 0x7777, nullptr, 0, path), 0);
}

// A user's folders are one folder below Users, named as the user's hive is.
TEST_F(SystemTest, AUserNameNeverLeadsOutOfItsOwnFolder) {
  // The folder is the user name lowercased and percent-encoded: "/" becomes %2F, "\\" %5C, a space
  // %20, a newline %0A, and ".." alone %2E%2E. So no name can climb out of Users or spread over
  // several folders.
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
    // The temp path must go through the same user folder as AppData, and it ends in a slash.
    ASSERT_GT(GetTempPathA(sizeof path, path), 0u);
    EXPECT_EQ(std::string(path), root / ("Users/" + c.folder + "/AppData/Local/Temp/"));
  }
  // Restores the fixture's user for the tests that follow.
  setenv("SPARLO_USER", "tester", 1);
}

TEST_F(SystemTest, TempNamesAreUniqueAndCreated) {
  char temp[MAX_PATH];
  // n is the path's length without its terminator, which is why the short call below answers n +
  // 1.
  DWORD n = GetTempPathA(sizeof temp, temp);
  ASSERT_GT(n, 0u);
  EXPECT_EQ(std::string(temp), root / "Users/tester/AppData/Local/Temp/");
  EXPECT_EQ(GetTempPathA(3, temp), n + 1);  // too small: the size needed
  // temp is filled again after the short call before it is used as a folder.
  GetTempPathA(sizeof temp, temp);
  char a[MAX_PATH], b[MAX_PATH];
  // With unique 0 the call picks the number and the file must then exist. Only the first three
  // characters of the prefix are used, so "$xyz" gives names starting "$xy".
  ASSERT_NE(GetTempFileNameA(temp, "$xyz", 0, a), 0u);
  ASSERT_NE(GetTempFileNameA(temp, "$xyz", 0, b), 0u);
  EXPECT_STRNE(a, b);
  EXPECT_EQ(std::string(a).rfind(std::string(temp) + "$xy", 0), 0u);
  EXPECT_NE(GetFileAttributesA(a), INVALID_FILE_ATTRIBUTES);
  char fixed[MAX_PATH];
  // A nonzero unique is returned as given, and the name is prefix, the value in hex and ".tmp":
  // "q" + "1A" + ".tmp".
  EXPECT_EQ(GetTempFileNameA(temp, "q", 0x1A, fixed), 0x1Au);
  EXPECT_EQ(std::string(fixed), std::string(temp) + "q1A.tmp");
}

TEST_F(SystemTest, UserNameUsesTheTwoCallConvention) {
  DWORD size = 0;
  // Without a buffer the call fails with ERROR_INSUFFICIENT_BUFFER and stores the size needed: 7,
  // the six letters of "tester" and the terminator.
  EXPECT_FALSE(GetUserNameA(nullptr, &size));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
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
  // The byte counts include every NUL: "alice\0tester2\0\0" is 5 + 1 + 7 + 1 + 1 = 15 bytes.
  auto set = [&](DWORD type, const std::string& value) {
    ASSERT_EQ(RegSetValueExA(key, "Administrators", 0, type, reinterpret_cast<const BYTE*>(value.data()),
                             DWORD(value.size())),
              ERROR_SUCCESS);
  };
  set(REG_MULTI_SZ, std::string("alice\0tester2\0\0", 15));
  // "tester2" does not make "tester" an administrator: names compare whole, not as prefixes.
  EXPECT_FALSE(IsUserAnAdmin());
  set(REG_MULTI_SZ, std::string("alice\0TESTER\0\0", 14));
  // "TESTER" matches, so the comparison ignores case.
  EXPECT_TRUE(IsUserAnAdmin());
  set(REG_SZ, "tester");  // not a list
  EXPECT_FALSE(IsUserAnAdmin());
  RegCloseKey(key);
}

// The machine's printing is administered by everyone until the machine lists
// its administrators, then by them alone.
TEST_F(SystemTest, MachineAdministratorsAreEveryoneUntilAListNamesThem) {
  EXPECT_TRUE(platform::IsMachineAdministrator());
  // The 7 bytes are "alice", its NUL and the list's closing NUL; "tester" is not in the list.
  testing_support::SetRegistryString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tovik\\Platform", "Administrators",
                                     std::string("alice\0", 7), REG_MULTI_SZ);
  EXPECT_FALSE(platform::IsMachineAdministrator());
  // "ALICE" matches the listed "alice" regardless of case.
  setenv("SPARLO_USER", "ALICE", 1);
  EXPECT_TRUE(platform::IsMachineAdministrator());
  setenv("SPARLO_USER", "tester", 1);
}

// Without SPARLO_ROOT the system's record names the machine root of every
// user; without a record each user has a private one of their own.
TEST_F(SystemTest, TheSystemsRecordNamesTheMachineRootWhenNoneIsSet) {
  const std::string record = root / "etc/machine-root";
  // The record and XDG_DATA_HOME point inside the test's root. SPARLO_ROOT is removed so the
  // record decides.
  setenv("SPARLO_SYSTEM_RECORD", record.c_str(), 1);
  setenv("XDG_DATA_HOME", (root / "xdg").c_str(), 1);
  unsetenv("SPARLO_ROOT");
  EXPECT_EQ(platform::MachineRoot(), root / "xdg/tovik-sparlo");  // no record
  struct stat st {};
  // The private fallback is created with mode 0700, open to its owner only.
  ASSERT_EQ(::stat((root / "xdg/tovik-sparlo").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_FALSE(platform::InSystemMachineRoot());

  // A record of root/system with a trailing slash and newline resolves to root/system without
  // them.
  testing_support::WriteFile(record, root / "system/" + "\n");
  EXPECT_EQ(platform::MachineRoot(), root / "system");
  EXPECT_TRUE(platform::InSystemMachineRoot());
  // A record names one absolute path on one line, and trailing slashes and a final newline are
  // dropped. Empty text, a bare newline, a relative path, two lines, an embedded NUL, "/" alone
  // and a 5001-character path name nothing.
  struct Case {
    std::string text;
    const char* root;  // nullptr: names none
  } cases[] = {{"/var/lib/tovik-sparlo", "/var/lib/tovik-sparlo"}, {"/srv/x//\n", "/srv/x"},
               {"", nullptr},        {"\n", nullptr},          {"relative/root\n", nullptr},
               {"/a\n/b\n", nullptr}, {std::string("/a\0b", 4), nullptr}, {"/", nullptr},
               {"/" + std::string(5000, 'a'), nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parsed = platform::ParseMachineRootRecord(c.text);
    EXPECT_EQ(parsed.has_value(), c.root != nullptr);
    if (parsed && c.root) EXPECT_EQ(*parsed, c.root);
  }
  // A record that names nothing makes MachineRoot throw instead of falling back to the private
  // root.
  testing_support::WriteFile(record, "relative\n");
  EXPECT_THROW(platform::MachineRoot(), std::runtime_error);

  setenv("SPARLO_ROOT", root.Path().c_str(), 1);  // an own machine root wins over the record
  EXPECT_EQ(platform::MachineRoot(), root.Path());
  // Removes the variables this test set, so later tests see the fixture's environment.
  unsetenv("SPARLO_SYSTEM_RECORD");
  unsetenv("XDG_DATA_HOME");
}

// What is one user's (their hive, their folders, their named objects) no
// other account of the computer may read.
TEST_F(SystemTest, AUsersHiveAndFoldersArePrivate) {
  // A key under HKEY_CURRENT_USER, the temp path and a named mutex make the user's hive, folders
  // and named-object folder exist before their modes are read.
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Mine", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(key);
  char temp[MAX_PATH];
  ASSERT_GT(GetTempPathA(sizeof temp, temp), 0u);
  HANDLE mutex = CreateMutexA(nullptr, FALSE, "Mine");
  ASSERT_NE(mutex, nullptr);
  CloseHandle(mutex);
  for (const auto& [path, mode] : {std::pair{root / "registry/users/tester.hive", 0600u},
                                   std::pair{root / "Users/tester", 0700u}, std::pair{root / "sync/user/tester", 0700u}}) {
    SCOPED_TRACE(path);
    struct stat st {};
    // lstat reports the entry itself, not what a symbolic link points to.
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, mode);
  }
}

TEST_F(SystemTest, ExpandEnvironmentStringsKeepsUnknownNames) {
  setenv("SPARLO_TEST_VAR", "value", 1);
  char out[64];
  // An unknown name stays as written, percent signs included. The count includes the terminator:
  // 22 for the 21 characters of the result.
  DWORD n = ExpandEnvironmentStringsA("a%SPARLO_TEST_VAR%b%NOPE_NOT_SET%", out, sizeof out);
  EXPECT_STREQ(out, "avalueb%NOPE_NOT_SET%");
  EXPECT_EQ(n, std::string(out).size() + 1);
}

TEST_F(SystemTest, NewGuidsAreRandomVersion4Identifiers) {
  GUID a{}, b{};
  ASSERT_EQ(CoCreateGuid(&a), S_OK);
  ASSERT_EQ(CoCreateGuid(&b), S_OK);
  EXPECT_NE(std::memcmp(&a, &b, sizeof a), 0);
  // The top four bits of Data3 hold the version, 4 for random GUIDs, and the top two bits of
  // Data4[0] are 10, the RFC 4122 variant.
  EXPECT_EQ(a.Data3 >> 12, 4);
  EXPECT_EQ(a.Data4[0] & 0xC0, 0x80);
  // A null output pointer is refused with E_POINTER.
  EXPECT_EQ(CoCreateGuid(nullptr), E_POINTER);
}
