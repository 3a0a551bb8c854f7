/*
 * Tests CRegistryKey against a registry kept under the test's machine root. A key object starts at
 * a root handle, and each OpenKey, OpenKeyReadOnly or CreateKey moves its current key downward;
 * Close returns it to the root. Typed reads give the caller's default, or an empty string, when a
 * value is missing or has another type. Failed opens, creates and deletes, and writes through a
 * read-only key, throw CRuntimeError naming the failing call. SetUp writes four values under
 * SOFTWARE\Test\Inner for the reads to use.
 */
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
    // Sizes include the terminator, so "0123456789" is stored as 11 bytes; this is why reading it
    // back needs a buffer of 11.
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
  // A REG_SZ value is not parsed as a number: "42" gives back the default of 1.
  EXPECT_EQ(key.QueryDWORD("NumberAsText", 1), 1u);
  EXPECT_EQ(key.QueryDWORD("Missing", 3), 3u);
  char buffer[11];
  // A buffer of 10 cannot hold the 10 characters plus the terminator. The result is the empty
  // string, not a shortened text.
  key.QueryString("Ten", buffer, 10);
  EXPECT_STREQ(buffer, "");
  key.QueryString("Ten", buffer, 11);
  EXPECT_STREQ(buffer, "0123456789");
  key.QueryString("Expand", buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "%TEMP%\\x");  // not expanded
  // Reading a REG_DWORD value as a string also gives the empty string.
  key.QueryString("Seven", buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "");
}

TEST_F(RegistryKeyTest, OpensDescendLevelByLevelAndFailuresThrow) {
  CRegistryKey key(HKEY_CURRENT_USER);
  key.OpenKey("SOFTWARE");
  HKEY software = key.GetCurrent();
  key.OpenKey("");  // keeps the current key
  EXPECT_EQ(key.GetCurrent(), software);
  // Each OpenKey path is relative to the current key, so SOFTWARE, then Test, then Inner reach the
  // same key as the full path.
  key.OpenKey("Test");
  key.OpenKey("Inner");
  EXPECT_EQ(key.QueryDWORD("Seven", 0), 7u);
  // The write goes through a key reached with OpenKey, which allows writes; the OpenKeyReadOnly
  // key below does not.
  key.SetDWORD("Written", 9);
  EXPECT_EQ(key.Flush(), 0);
  try {
    key.OpenKey("Missing");
    FAIL() << "no exception";
  } catch (const CRuntimeError& e) {
    EXPECT_STREQ(e.what(), "RegOpenKeyEx() failed");
  }
  // Close goes back to the root handle the object was built with.
  key.Close();
  EXPECT_EQ(key.GetCurrent(), HKEY_CURRENT_USER);
  EXPECT_EQ(key.CloseKey(HKEY_CURRENT_USER), 0);  // the root is never closed

  CRegistryKey check(HKEY_CURRENT_USER);
  check.OpenKeyReadOnly("SOFTWARE\\Test\\Inner");
  EXPECT_EQ(check.QueryDWORD("Written", 0), 9u);
  EXPECT_THROW(check.SetDWORD("x", 1), CRuntimeError);  // read-only key
}

TEST_F(RegistryKeyTest, CreateKeyReportsTheDispositionAndMakesTheKeyCurrent) {
  CRegistryKey key(HKEY_CURRENT_USER);
  // An existing key is reported as opened and still becomes current. The next path is therefore
  // taken relative to SOFTWARE\Test.
  EXPECT_EQ(key.CreateKey("SOFTWARE\\Test"), REG_OPENED_EXISTING_KEY);
  EXPECT_EQ(key.CreateKey("Ports\\A:"), REG_CREATED_NEW_KEY);
  key.SetString("Command", "run me");
  // A null text is stored as a value that reads back as the empty string.
  key.SetString("Empty", nullptr);

  CRegistryKey check(HKEY_CURRENT_USER);
  check.OpenKeyReadOnly("SOFTWARE\\Test\\Ports\\A:");
  DWORD type = 0, size = 0;
  ASSERT_EQ(RegQueryValueExA(check.GetCurrent(), "Command", nullptr, &type, nullptr, &size), 0);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, 7u);  // with its terminator
  char buffer[16];
  check.QueryString("Empty", buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "");
  EXPECT_THROW(check.SetString("x", "y"), CRuntimeError);  // read-only key
}

TEST_F(RegistryKeyTest, SubKeysAreCountedEnumeratedAndDeleted) {
  CRegistryKey key(HKEY_CURRENT_USER);
  // Each CreateKey is followed by Close, so the next full path starts again at the root.
  key.CreateKey("SOFTWARE\\Test\\Ports\\LPT1:");
  key.Close();
  key.CreateKey("SOFTWARE\\Test\\Ports\\PPT1:");
  key.Close();
  key.OpenKey("SOFTWARE\\Test\\Ports");
  ASSERT_EQ(key.GetSubKeyCount(), 2u);
  char name[64];
  ASSERT_TRUE(key.EnumSubKey(0, name, sizeof name));
  std::string first = name;
  ASSERT_TRUE(key.EnumSubKey(1, name, sizeof name));
  EXPECT_NE(first, name);
  EXPECT_FALSE(key.EnumSubKey(2, name, sizeof name));  // index equal to the count
  // A buffer of 3 cannot hold either five-character name with its terminator.
  EXPECT_FALSE(key.EnumSubKey(0, name, 3));            // the name does not fit

  key.DeleteKey("lpt1:");  // names compare without case
  key.DeleteKey(nullptr);  // nothing happens
  EXPECT_EQ(key.GetSubKeyCount(), 1u);
  // The key was already deleted through its lower-case name, so deleting it a second time throws.
  try {
    key.DeleteKey("LPT1:");
    FAIL() << "no exception";
  } catch (const CRuntimeError& e) {
    EXPECT_STREQ(e.what(), "RegDeleteKey() failed");
  }
  key.Close();
  key.OpenKey("SOFTWARE");
  EXPECT_THROW(key.DeleteKey("Test"), CRuntimeError);  // it has sub-keys

  // A handle value that was never opened. Each call on it throws, except EnumSubKey, which only
  // returns false.
  CRegistryKey closed(reinterpret_cast<HKEY>(std::uintptr_t(0x1234)));
  try {
    closed.GetSubKeyCount();
    FAIL() << "no exception";
  } catch (const CRuntimeError& e) {
    EXPECT_STREQ(e.what(), "RegQueryInfoKey() failed.");
  }
  try {
    closed.CreateKey("x");
    FAIL() << "no exception";
  } catch (const CRuntimeError& e) {
    EXPECT_STREQ(e.what(), "RegCreateKeyEx() failed");
  }
  EXPECT_FALSE(closed.EnumSubKey(0, name, sizeof name));
}
