/*
 * Starts a peer process that registers a window under the help title. Then it checks that
 * CloseProductHelpWindows closes that window, that the process has exited by the time the call
 * returns, and that nothing is logged.
 */
#include "help_windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file.h"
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
  // With no help window open, the call must return at once.
  sparlo_config::CloseProductHelpWindows(log);  // none open: back at once
  std::string commandLine = win::JoinCommandLine({testing_support::BinPath("window_test_peer"), "HH Parent", "Tovik Sparlo Help"});
  // The peer says "ready" on its standard output once its window is registered.
  win::HANDLE output = nullptr, write = nullptr;
  ASSERT_TRUE(win::CreatePipe(&output, &write, nullptr, 0));
  win::STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = win::STARTF_USESTDHANDLES;
  startup.hStdOutput = write;
  win::PROCESS_INFORMATION help{};
  ASSERT_TRUE(win::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, true, 0, nullptr, nullptr, &startup, &help));
  // The parent drops its write end so that ReadFile reaches end of file if the peer exits before
  // writing a line, instead of blocking.
  win::CloseHandle(write);
  win::CloseHandle(help.hThread);
  std::string line;
  char c = 0;
  win::DWORD read = 0;
  while (win::ReadFile(output, &c, 1, &read, nullptr) && read == 1 && c != '\n') line += c;  // empty if it ended
  win::CloseHandle(output);
  EXPECT_EQ(line, "ready");
  ASSERT_NE(win::FindWindowA(nullptr, sparlo_config::kHelpWindowTitle), nullptr);

  sparlo_config::CloseProductHelpWindows(log);
  // A zero timeout means the process must already have ended when CloseProductHelpWindows
  // returned.
  EXPECT_EQ(win::WaitForSingleObject(help.hProcess, 0), win::WAIT_OBJECT_0);
  EXPECT_EQ(win::FindWindowA(nullptr, sparlo_config::kHelpWindowTitle), nullptr);
  EXPECT_TRUE(logged.empty());
  win::CloseHandle(help.hProcess);
}

}  // namespace
