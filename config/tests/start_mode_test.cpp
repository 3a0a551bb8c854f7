#include "start_mode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/handle.h"
#include "platform/sync.h"
#include "platform/window.h"
#include "testing/machine_root_fixture.h"

using namespace sparlo_config;

namespace {

TEST(StartMode, OnlyTheFirstArgumentCountsWithItsExactCase) {
  struct Case {
    std::vector<const char*> argv;
    TStartMode mode;
  };
  for (const Case& c : {Case{{"Sparlo"}, TStartMode::Tray}, Case{{"Sparlo", "/hide"}, TStartMode::Hidden},
                        Case{{"Sparlo", "/Hide"}, TStartMode::Tray}, Case{{"Sparlo", "/autostart"}, TStartMode::Autostart},
                        Case{{"Sparlo", "/dialog", "/hide"}, TStartMode::Dialog},
                        Case{{"Sparlo", "x", "/dialog"}, TStartMode::Tray},
                        Case{{"Sparlo", "/uninstall"}, TStartMode::Uninstall}}) {
    SCOPED_TRACE(c.argv.size() > 1 ? c.argv[1] : "(none)");
    EXPECT_EQ(StartModeOf(int(c.argv.size()), c.argv.data()), c.mode);
  }
  EXPECT_TRUE(StartsHidden(TStartMode::Autostart));
  EXPECT_FALSE(StartsHidden(TStartMode::Tray));
}

class SingleInstance : public testing_support::MachineRootTest {
 protected:
  std::vector<std::string> logged;
  std::vector<win::UINT> received;
  std::function<void(const std::string&)> log = [this](const std::string& line) { logged.push_back(line); };
};

TEST_F(SingleInstance, ALaterStartShowsTheFirstOrEndsItAndUninstallNeverStaysAlone) {
  EXPECT_EQ(ClaimSingleInstance(TStartMode::Uninstall, log), nullptr);  // nothing running: nothing started
  EXPECT_TRUE(logged.empty());
  win::HANDLE first = ClaimSingleInstance(TStartMode::Hidden, log);
  ASSERT_NE(first, nullptr) << win::GetLastError() << (logged.empty() ? "" : logged[0]);

  EXPECT_EQ(ClaimSingleInstance(TStartMode::Tray, log), nullptr);  // no window yet
  EXPECT_EQ(logged, std::vector<std::string>{"FindWindow(TPelnorConfigMainForm) failed!"});

  win::HWND form = win::RegisterTopLevelWindow(kMainFormClass, "Tovik Sparlo", [this](win::HWND, win::UINT m, win::WPARAM, win::LPARAM) {
    received.push_back(m);
    return win::LRESULT(0);
  });
  EXPECT_EQ(ClaimSingleInstance(TStartMode::Tray, log), nullptr);
  EXPECT_EQ(ClaimSingleInstance(TStartMode::Uninstall, log), nullptr);
  EXPECT_EQ(received, (std::vector<win::UINT>{kMessageShowWindow, kMessageTerminate}));
  win::DestroyWindow(form);
  win::ReleaseMutex(first);
  win::CloseHandle(first);
}

}  // namespace
