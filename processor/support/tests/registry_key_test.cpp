#include "support/registry_key.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/runtime_error.h"
#include "testing/machine_root_fixture.h"

using namespace win;

class RegistryKeyTest : public testing_support::MachineRootTest {
 protected:
  void SetUp() override {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Test\\Inner", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              0);
    auto setString = [&](const char* name, const char* text, DWORD type) {
      RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(text), DWORD(std::strlen(text) + 1));
    };
    setString("Ten", "0123456789", REG_SZ);
    setString("Expand", "%TEMP%\\x", REG_EXPAND_SZ);
    setString("NumberAsText", "42", REG_SZ);
    DWORD seven = 7;
    RegSetValueExA(key, "Seven", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&seven), sizeof seven);
    RegCloseKey(key);
  }
};

TEST_F(RegistryKeyTest, TypedReadsFallBackToDefaults) {
  CRegistryKey key(HKEY_CURRENT_USER);
  key.OpenKeyReadOnly("SOFTWARE\\Test\\Inner");
  EXPECT_EQ(key.QueryDWORD("Seven", 1), 7u);
  EXPECT_EQ(key.QueryDWORD("NumberAsText", 1), 1u);
  EXPECT_EQ(key.QueryDWORD("Missing", 3), 3u);
  char buffer[11];
  key.QueryString("Ten", buffer, 10);
  EXPECT_STREQ(buffer, "");
  key.QueryString("Ten", buffer, 11);
  EXPECT_STREQ(buffer, "0123456789");
  key.QueryString("Expand", buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "%TEMP%\\x");  // not expanded
  key.QueryString("Seven", buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "");
}

TEST_F(RegistryKeyTest, OpensDescendLevelByLevelAndFailuresThrow) {
  CRegistryKey key(HKEY_CURRENT_USER);
  key.OpenKey("SOFTWARE");
  HKEY software = key.GetCurrent();
  key.OpenKey("");  // keeps the current key
  EXPECT_EQ(key.GetCurrent(), software);
  key.OpenKey("Test");
  key.OpenKey("Inner");
  EXPECT_EQ(key.QueryDWORD("Seven", 0), 7u);
  key.SetDWORD("Written", 9);
  EXPECT_EQ(key.Flush(), 0);
  try {
    key.OpenKey("Missing");
    FAIL() << "no exception";
  } catch (const CRuntimeError& e) {
    EXPECT_STREQ(e.what(), "RegOpenKeyEx() failed");
  }
  key.Close();
  EXPECT_EQ(key.GetCurrent(), HKEY_CURRENT_USER);
  EXPECT_EQ(key.CloseKey(HKEY_CURRENT_USER), 0);  // the root is never closed

  CRegistryKey check(HKEY_CURRENT_USER);
  check.OpenKeyReadOnly("SOFTWARE\\Test\\Inner");
  EXPECT_EQ(check.QueryDWORD("Written", 0), 9u);
  EXPECT_THROW(check.SetDWORD("x", 1), CRuntimeError);  // read-only key
}
