// The session variables kept in HKCU\Volatile Environment, as a print job of
// the user takes them over.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/registry.h"
#include "platform/session_environment.h"
#include "testing/machine_root_fixture.h"
#include "testing/registry_values.h"

namespace {

// The key under HKEY_CURRENT_USER where the session's variables are kept.
constexpr const char* kKey = "Volatile Environment";

// "(unset)" lets expectations tell an absent variable from an empty one.
std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "(unset)";
}

class SessionEnvironment : public testing_support::MachineRootTest {
 protected:
  void TearDown() override {
    // Every session variable is cleared after each test, so values set here never reach later
    // tests in the same process.
    for (const char* name : platform::kSessionVariables) unsetenv(name);
  }
};

TEST_F(SessionEnvironment, AJobTakesOverTheKeptVariablesAndDropsItsOwn) {
  testing_support::SetRegistryString(win::HKEY_CURRENT_USER, kKey, "DISPLAY", ":7");
  testing_support::SetRegistryString(win::HKEY_CURRENT_USER, kKey, "XAUTHORITY", "/home/a/.Xauthority", win::REG_EXPAND_SZ);
  testing_support::SetRegistryNumber(win::HKEY_CURRENT_USER, kKey, "XDG_RUNTIME_DIR", 5);  // not a text: not kept
  testing_support::SetRegistryString(win::HKEY_CURRENT_USER, kKey, "LD_PRELOAD", "/tmp/x.so");  // never lent
  setenv("WAYLAND_DISPLAY", "wayland-9", 1);
  setenv("XDG_RUNTIME_DIR", "/run/user/9", 1);
  unsetenv("LD_PRELOAD");
  // Adoption copies the key's string values into the environment and clears session variables the
  // key lacks. WAYLAND_DISPLAY, set only in the process, ends unset. XDG_RUNTIME_DIR, stored as a
  // number, is removed rather than taken, and LD_PRELOAD stays unset although the key holds it.
  EXPECT_TRUE(platform::AdoptSessionEnvironment());
  EXPECT_EQ(Variable("DISPLAY"), ":7");
  EXPECT_EQ(Variable("XAUTHORITY"), "/home/a/.Xauthority");
  EXPECT_EQ(Variable("WAYLAND_DISPLAY"), "(unset)");
  EXPECT_EQ(Variable("XDG_RUNTIME_DIR"), "(unset)");
  EXPECT_EQ(Variable("LD_PRELOAD"), "(unset)");
}

TEST_F(SessionEnvironment, WithoutASessionAJobHasNoDisplay) {
  setenv("DISPLAY", ":3", 1);
  // With nothing kept, adoption reports false and still removes the process's own DISPLAY.
  EXPECT_FALSE(platform::AdoptSessionEnvironment());
  EXPECT_EQ(Variable("DISPLAY"), "(unset)");
}

TEST_F(SessionEnvironment, TheKeeperLendsWhatItHasAndTakesItBackAtItsEnd) {
  setenv("DISPLAY", ":5", 1);
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/5/bus", 1);
  testing_support::SetRegistryString(win::HKEY_CURRENT_USER, kKey, "WAYLAND_DISPLAY", "stale");
  testing_support::SetRegistryString(win::HKEY_CURRENT_USER, kKey, "USERDOMAIN", "kept");  // not ours
  {
    // While it lives, the keeper writes the process's session variables into the key and drops
    // stale ones the process lacks, such as WAYLAND_DISPLAY. It deletes its entries when it goes
    // out of scope, and values outside the session list, like USERDOMAIN, stay untouched.
    platform::SessionEnvironmentKeeper keeper;
    auto kept = [](const char* name) { return testing_support::RegistryString(win::HKEY_CURRENT_USER, kKey, name); };
    EXPECT_EQ(kept("DISPLAY"), ":5");
    EXPECT_EQ(kept("DBUS_SESSION_BUS_ADDRESS"), "unix:path=/run/user/5/bus");
    EXPECT_EQ(kept("WAYLAND_DISPLAY"), std::nullopt);
  }
  EXPECT_EQ(testing_support::RegistryString(win::HKEY_CURRENT_USER, kKey, "DISPLAY"), std::nullopt);
  EXPECT_EQ(testing_support::RegistryString(win::HKEY_CURRENT_USER, kKey, "USERDOMAIN"), "kept");
}

}  // namespace
