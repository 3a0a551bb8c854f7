/*
 * Tests CTarvoUtils under a fixture whose root holds the shell folders, as the first test checks,
 * and whose registry the tests read and write. RunValue reads a raw string value so tests can see
 * exactly what AddAutoRun stored. The tests cover product folders and the version number, reg.ini
 * lookup, auto-run entries, version and user-name comparison, the encrypted-file two-call
 * protocol, the install folder and file copy.
 */
#include "framework7/product/tarvo_utils.h"

#include <filesystem>
#include <string>

#include "delphi/platform_exceptions.h"
#include "delphi/platform_strings.h"
#include "framework7/rtl/crypto.h"
#include "framework7/rtl/encrypted_text_file.h"
#include "framework7/rtl/platform_rtl.h"
#include "platform/dynlib.h"
#include "platform/errors.h"
#include "platform/registry.h"
#include "testing/machine_root_fixture.h"
#include "testing/registry_values.h"

namespace fw7 {
namespace {

using testing_support::BinPath;
using testing_support::ReadFile;
using testing_support::WriteFile;

class TarvoUtilsTest : public testing_support::MachineRootTest {
 protected:
  // Returns "-" for a missing key or value, so absence stays distinct from an empty string.
  std::string RunValue(const char* key, const char* name) {
    win::HKEY handle = nullptr;
    if (win::RegOpenKeyExA(win::HKEY_LOCAL_MACHINE, key, 0, win::KEY_READ, &handle) != win::ERROR_SUCCESS) return "-";
    char data[512] = "";
    win::DWORD size = sizeof data, type = 0;
    const bool ok = win::RegQueryValueExA(handle, name, nullptr, &type, reinterpret_cast<win::BYTE*>(data), &size) ==
                    win::ERROR_SUCCESS;
    win::RegCloseKey(handle);
    return ok ? data : "-";
  }
};

TEST_F(TarvoUtilsTest, ProductFoldersAreMadeBelowTheShellFolders) {
  const std::string shared = CTarvoUtils::GetCommonDocumentsFolder("Ulmer", "Sparlo");
  ASSERT_FALSE(shared.empty());
  // The delimiter here is "/", and both levels end with it.
  EXPECT_EQ(shared, CTarvoUtils::GetCommonDocumentsRoot() + "Ulmer/Sparlo/");
  EXPECT_TRUE(std::filesystem::is_directory(shared));
  EXPECT_EQ(shared.rfind(root.Path(), 0), 0u);
  const std::string user = CTarvoUtils::GetUserAppDataFolder("Ulmer", "Sparlo");
  EXPECT_TRUE(std::filesystem::is_directory(user));
  EXPECT_NE(user, shared);
  // The fixture reports 10.0 until CurrentVersion is set to 5.1, which gives 501.
  EXPECT_EQ(CTarvoUtils::GetWindowsVersion(), 1000);
  testing_support::SetRegistryString(win::HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion",
                                     "CurrentVersion", "5.1");
  EXPECT_EQ(CTarvoUtils::GetWindowsVersion(), 501);
}

TEST_F(TarvoUtilsTest, RegIniNamesTheVendorAndProductWhenItsPathHasMoreThanTwoParts) {
  // The module: a library copied into the root, so reg.ini lies beside it.
  const std::string library = root / "modules/libDynlibSample.so";
  std::filesystem::create_directories(root / "modules");
  std::filesystem::copy_file(BinPath("libDynlibSample.so"), library);
  win::HMODULE module = win::LoadLibraryA(library.c_str());
  ASSERT_NE(module, nullptr);
  struct Case {
    const char* ini;  // null: no reg.ini
    bool found;
    const char* vendor;
    const char* product;
  } cases[] = {
      {nullptr, false, "V", "P"},
      {"[Registration]\r\nPath=SOFTWARE\\Acme\\Widget\r\n", true, "Acme", "Widget"},
      {"[Registration]\nPath=SOFTWARE\\Ulmer\n", false, "V", "P"},
      {"[Other]\nPath=SOFTWARE\\Acme\\Widget\n", false, "V", "P"},
  };
  for (const auto& c : cases) {
    // Removed before each case, so a case without an ini sees none left from the one before.
    std::filesystem::remove(root / "modules/reg.ini");
    if (c.ini) WriteFile(root / "modules/reg.ini", c.ini);
    // Starting values V and P show that failures leave the outputs untouched.
    std::string vendor = "V", product = "P";
    EXPECT_EQ(CTarvoUtils::GetVendorAndProduct(module, vendor, product), c.found) << (c.ini ? c.ini : "none");
    EXPECT_EQ(vendor, c.vendor);
    EXPECT_EQ(product, c.product);
  }
  win::FreeLibrary(module);
}

TEST_F(TarvoUtilsTest, AutoRunEntriesQuoteThePathAndAreFoundByIt) {
  const char* run = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  const char* once = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
  // Nothing has been registered yet.
  EXPECT_FALSE(CTarvoUtils::IsAutoRun("Sparlo", "/opt/sparlo/Sparlo", false));
  // Padding around the path checks that it is trimmed before quoting.
  CTarvoUtils::AddAutoRun("Sparlo", " /opt/sparlo/Sparlo ", false, "");
  EXPECT_EQ(RunValue(run, "Sparlo"), "\"/opt/sparlo/Sparlo\"");
  CTarvoUtils::AddAutoRun("Sparlo", "/opt/sparlo/Sparlo", false, " /hide ");
  EXPECT_EQ(RunValue(run, "Sparlo"), "\"/opt/sparlo/Sparlo\" /hide");
  // Matching ignores case.
  EXPECT_TRUE(CTarvoUtils::IsAutoRun("Sparlo", "/OPT/sparlo/sparlo", false));
  EXPECT_FALSE(CTarvoUtils::IsAutoRun("Sparlo", "/opt/other/Sparlo", false));
  // Run and RunOnce are separate keys.
  EXPECT_FALSE(CTarvoUtils::IsAutoRun("Sparlo", "/opt/sparlo/Sparlo", true));
  CTarvoUtils::AddAutoRun("Sparlo", "/opt/sparlo/Sparlo", true, "");
  EXPECT_EQ(RunValue(once, "Sparlo"), "\"/opt/sparlo/Sparlo\"");
  CTarvoUtils::RemoveAutoRun("Sparlo", false);
  EXPECT_EQ(RunValue(run, "Sparlo"), "-");
  // Removing the Run entry leaves the RunOnce entry in place.
  EXPECT_TRUE(CTarvoUtils::IsAutoRun("Sparlo", "/opt/sparlo/Sparlo", true));
}

// Extra parts count only on the left side: "1.0.0" vs "1.0" is 1, "1.0" vs "1.0.1" is 0.
TEST(TarvoVersions, CompareAsNumbersPartByPart) {
  struct Case {
    const char* a;
    const char* b;
    int result;
  } cases[] = {
      {"4.0.10", "4.0.9", 1}, {"4.0.9", "4.0.10", -1}, {"", "", 0},       {"", "1", -1},
      {"1", "", 1},           {"1.0", "1.0.0", 0},     {"1.0.0", "1.0", 1}, {"1.0", "1.0.1", 0},
      {"1.x", "1.0", 0},      {"1.2.3", "1.2.3", 0},   {"10", "9", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(CTarvoUtils::CompareVersions(c.a, c.b), c.result) << c.a << " vs " << c.b;
}

// Only as many trailing parts as the shorter name has are compared, after trimming and
// upper-casing.
TEST(TarvoUserNames, CompareTheirLastPartsWithoutCase) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"DOMAIN\\User", "user", true}, {" user ", "USER", true}, {"A\\user", "B\\user", false},
      {"", "", true},                 {"user", "other", false},
  };
  for (const auto& c : cases) EXPECT_EQ(CTarvoUtils::SameUserName(c.a, c.b), c.same) << c.a << " vs " << c.b;
}

TEST_F(TarvoUtilsTest, EncryptedFilesFollowTheTwoCallRule) {
  const std::string name = root / "Sparlo.ssf";
  const std::string plain = "HomePageUrl=https://x.test/\r\nUpdateUrl=https://x.test/u";
  {
    TOwned<CEncryptedTextFile> file(New<CEncryptedTextFile>());
    file->Text = plain;
    file->SaveToFile(name, CApplicationKey::Get());
  }
  EXPECT_TRUE(CTarvoUtils::IsEncryptedFile(name));
  std::uint32_t size = 0;
  // The first call, with no buffer, only reports the size.
  ASSERT_TRUE(CTarvoUtils::DecryptFile(name, nullptr, size));
  EXPECT_EQ(size, plain.size() + 1);
  std::string buffer(size, 'x');
  std::uint32_t shortSize = size - 1;
  // One byte short fails and leaves the size as given.
  EXPECT_FALSE(CTarvoUtils::DecryptFile(name, buffer.data(), shortSize));
  EXPECT_EQ(shortSize, size - 1);
  ASSERT_TRUE(CTarvoUtils::DecryptFile(name, buffer.data(), size));
  // The buffer is filled exactly: the text and its terminator.
  EXPECT_EQ(buffer, plain + '\0');

  TStringList lines;
  ASSERT_TRUE(CTarvoUtils::LoadEncryptedTextFile(name, &lines));
  // The "\r\n" in the text splits it into two lines.
  ASSERT_EQ(lines.Count(), 2);
  EXPECT_EQ(lines.Values("UpdateUrl"), "https://x.test/u");
  EXPECT_FALSE(CTarvoUtils::LoadEncryptedTextFile(name, nullptr));

  // Plain and missing files answer false and never raise.
  WriteFile(root / "plain.txt", "HomePageUrl=x\r\n");
  for (const std::string& other : {root / "plain.txt", root / "missing.ssf"}) {
    std::uint32_t n = 0;
    EXPECT_FALSE(CTarvoUtils::IsEncryptedFile(other));
    EXPECT_FALSE(CTarvoUtils::DecryptFile(other, nullptr, n));
    EXPECT_FALSE(CTarvoUtils::LoadEncryptedTextFile(other, &lines));
  }
}

TEST_F(TarvoUtilsTest, InstallDirAndCopy) {
  // A stale value must be cleared when the key is missing.
  std::string folder = "stale";
  CTarvoUtils::GetInstallDir("Ulmer", "Sparlo", folder);
  EXPECT_EQ(folder, "");
  testing_support::SetRegistryString(win::HKEY_LOCAL_MACHINE, "SOFTWARE\\Ulmer\\Sparlo", "InstallDir", "/opt/sp/");
  CTarvoUtils::GetInstallDir("Ulmer", "Sparlo", folder);
  EXPECT_EQ(folder, "/opt/sp/");

  // 200000 bytes take four 64 KiB reads, the last one partial.
  const std::string big(200000, 'q');
  WriteFile(root / "a.bin", big);
  // An existing destination is replaced, not appended to.
  WriteFile(root / "b.bin", "old and longer than nothing");
  CTarvoUtils::CopyFile(root / "a.bin", root / "b.bin");
  EXPECT_EQ(ReadFile(root / "b.bin"), big);
  // The missing source throws while opening, before c.bin is created.
  EXPECT_THROW(CTarvoUtils::CopyFile(root / "none.bin", root / "c.bin"), EFOpenError);
}

}  // namespace
}  // namespace fw7
