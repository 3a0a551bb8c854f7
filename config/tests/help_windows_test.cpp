#include "help_windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/handle.h"
#include "platform/process.h"
#include "platform/window.h"
#include "testing/machine_root_fixture.h"

namespace {

class HelpWindows : public testing_support::MachineRootTest {
 protected:
  std::vector<std::string> logged;
  sparlo_config::Log log = [this](const std::string& line) { logged.push_back(line); };
};

TEST_F(HelpWindows, EachHelpWindowIsAskedToCloseAndItsProcessWaitedFor) {
  sparlo_config::CloseProductHelpWindows(log);  // none open: back at once
  std::string commandLine = win::JoinCommandLine({testing_support::BinPath("window_test_peer"), "HH Parent", "Tovik Sparlo Help"});
  win::STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  win::PROCESS_INFORMATION help{};
  ASSERT_TRUE(win::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, false, 0, nullptr, nullptr, &startup, &help));
  win::CloseHandle(help.hThread);
  bool open = false;
  for (int i = 0; i < 12000 && !open; ++i)  // two minutes at most, a safety net
    open = win::FindWindowA(nullptr, sparlo_config::kHelpWindowTitle) != nullptr ||
           win::WaitForSingleObject(help.hProcess, 10) == win::WAIT_OBJECT_0;
  ASSERT_NE(win::FindWindowA(nullptr, sparlo_config::kHelpWindowTitle), nullptr);

  sparlo_config::CloseProductHelpWindows(log);
  EXPECT_EQ(win::WaitForSingleObject(help.hProcess, 0), win::WAIT_OBJECT_0);
  EXPECT_EQ(win::FindWindowA(nullptr, sparlo_config::kHelpWindowTitle), nullptr);
  EXPECT_TRUE(logged.empty());
  win::CloseHandle(help.hProcess);
}

}  // namespace
