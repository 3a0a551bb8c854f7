// The built program Sparlo in a machine root of its own, offscreen: message
// boxes and the modal window take their answers from <root>/msgbox/answers.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "platform/errors.h"
#include "platform/handle.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "platform/window.h"
#include "settings_store.h"
#include "start_mode.h"
#include "testing/machine_root_fixture.h"
#include "testing/patience.h"
#include "testing/raster.h"
#include "testing/registry_values.h"
#include "testing/running_program.h"

using testing_support::BinPath;
using testing_support::ReadFile;
using testing_support::WriteFile;

namespace {

class SparloProgram : public testing_support::MachineRootTest {
 protected:
  std::string runtime = root / "run";
  SparloProgram() {
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  }
  int Run(const std::string& argument) {
    std::vector<std::string> argv{BinPath("Sparlo")};
    if (!argument.empty()) argv.push_back(argument);
    return testing_support::RunProgram(argv);
  }
  win::HANDLE Start(const std::string& argument, win::PROCESS_INFORMATION* started = nullptr) {
    std::string commandLine = win::JoinCommandLine({BinPath("Sparlo"), argument});
    win::STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    win::PROCESS_INFORMATION process{};
    if (!win::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, false, 0, nullptr, nullptr, &startup, &process))
      return nullptr;
    win::CloseHandle(process.hThread);
    if (started) *started = process;
    return process.hProcess;
  }
  // Ends a started program the test left running (after a failed assertion).
  struct Started {
    win::HANDLE process;
    ~Started() {
      if (win::WaitForSingleObject(process, 0) != win::WAIT_OBJECT_0) win::TerminateProcess(process, 1);
      win::CloseHandle(process);
    }
  };
  // Waits while the program runs until `ready` holds (within the patience,
  // a safety net only).
  bool WaitFor(win::HANDLE process, const std::function<bool()>& ready) {
    bool ended = false;
    const bool met = testing_support::WaitUntil(
        [&] { return ready() || (ended = win::WaitForSingleObject(process, 10) == win::WAIT_OBJECT_0); },
        std::chrono::milliseconds(0));
    return met && !ended;
  }
  bool WaitForMainWindow(win::HANDLE process) {
    return WaitFor(process, [] { return win::FindWindowA(sparlo_config::kMainFormClass, nullptr) != nullptr; });
  }
  int Stored(const char* name) {
    int value = -1;
    sparlo_config::SettingsStore("Ulmer", "Sparlo", nullptr).ReadNumber(name, value);
    return value;
  }
  std::string RunValue() {
    win::HKEY key = nullptr;
    if (win::RegOpenKeyExA(win::HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", 0, win::KEY_READ,
                           &key) != win::ERROR_SUCCESS)
      return "";
    char data[1024] = {};
    win::DWORD size = sizeof data - 1;
    win::RegQueryValueExA(key, "Sparlo", nullptr, nullptr, reinterpret_cast<win::BYTE*>(data), &size);
    win::RegCloseKey(key);
    return data;
  }
  std::string UserLog() {
    for (auto& entry : std::filesystem::recursive_directory_iterator(root.Path()))
      if (entry.path().filename() == "Sparlo.log" && entry.path().string().find("AppData") != std::string::npos)
        return ReadFile(entry.path());
    return "";
  }
};

TEST_F(SparloProgram, TheJobDialogCancelledWithYesCancelsTheJob) {
  WriteFile(root / "msgbox/answers", "IDCANCEL\nIDYES\n");
  EXPECT_EQ(Run("/dialog"), 0);
  EXPECT_EQ(Stored("PrintJobCancellation"), 1);
  // OK (the unattended default) leaves the job to print.
  EXPECT_EQ(Run("/dialog"), 0);
  EXPECT_EQ(Stored("PrintJobCancellation"), 0);
}

TEST_F(SparloProgram, TheJobDialogDrivenByAScriptStoresWhatOkAccepts) {
  const std::string script = WriteFile(root / "ok.script",
                                       "wait TPelnorConfigMainForm\n"
                                       "set TrackBarInkLevel 50\n"
                                       "click checkBoxPrintToPdf\n"
                                       "click btnOK\n");
  setenv("SPARLO_UI_SCRIPT", script.c_str(), 1);
  const int status = Run("/dialog");
  unsetenv("SPARLO_UI_SCRIPT");
  EXPECT_EQ(status, 0);
  const sparlo_config::ProductSettings s = sparlo_config::SettingsStore("Ulmer", "Sparlo", nullptr).ReadProductSettings();
  EXPECT_EQ(s.SavingsPercentage, 50);
  EXPECT_EQ(s.PrintOutFormat, "PDF");
  EXPECT_EQ(Stored("PrintJobCancellation"), 0);
}

TEST_F(SparloProgram, SigtermUnderTheJobDialogCancelsTheJob) {
  // The script only waits for the window, which then stays open.
  const std::string script = WriteFile(root / "wait.script", "wait TPelnorConfigMainForm\n");
  setenv("SPARLO_UI_SCRIPT", script.c_str(), 1);
  win::PROCESS_INFORMATION process{};
  Started dialog{Start("/dialog", &process)};
  unsetenv("SPARLO_UI_SCRIPT");
  // Showing the window stores 0.
  ASSERT_TRUE(WaitFor(dialog.process, [this] { return Stored("PrintJobCancellation") == 0; }));
  ::kill(pid_t(process.dwProcessId), SIGTERM);
  EXPECT_EQ(win::WaitForSingleObject(dialog.process, testing_support::kPatienceMilliseconds), win::WAIT_OBJECT_0);
  EXPECT_EQ(Stored("PrintJobCancellation"), 1);
}

// The end of the session ends Sparlo wherever it is: in its main loop, under
// a modal form and under a box.
TEST_F(SparloProgram, ASessionEndSignalEndsItInTheMainLoopUnderAModalFormAndUnderABox) {
  const std::string ready = root / "ready.txt";
  struct Case {
    const char* argument;
    std::string steps;
    int signal;
  };
  const Case cases[] = {
      {"", "wait TPelnorConfigMainForm\ndump TPelnorConfigMainForm " + ready + "\n", SIGTERM},
      {"",
       "wait TPelnorConfigMainForm\nclick popupMenuPreferences\nwait TPelnorPreferencesDialog\n"
       "dump TPelnorPreferencesDialog " + ready + "\n",
       SIGHUP},
      // The tray's Exit asks first.
      {"/hide", "click popupMenuExit\nwait MessageBox\ndump MessageBox " + ready + "\n", SIGTERM},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(ready);
    setenv("SPARLO_UI_SCRIPT", WriteFile(root / "session.script", c.steps).c_str(), 1);
    std::vector<std::string> argv{BinPath("Sparlo")};
    if (*c.argument) argv.push_back(c.argument);
    testing_support::RunningProgram sparlo(argv, root / "sparlo.out");
    unsetenv("SPARLO_UI_SCRIPT");
    ASSERT_TRUE(sparlo.WaitUntil([&] { return std::filesystem::exists(ready); })) << ReadFile(root / "sparlo.out");
    sparlo.Signal(c.signal);
    EXPECT_EQ(sparlo.WaitForExit(), 0) << c.steps;
  }
}

TEST_F(SparloProgram, WithoutADisplayItEndsAtOnceWithALogLine) {
  const std::string platform = getenv("QT_QPA_PLATFORM");
  unsetenv("QT_QPA_PLATFORM");
  const char* display = getenv("DISPLAY");
  const std::string savedDisplay = display ? display : "";
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  EXPECT_EQ(Run("/dialog"), 2);
  setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
  if (display) setenv("DISPLAY", savedDisplay.c_str(), 1);
  EXPECT_NE(UserLog().find("No display"), std::string::npos);
  EXPECT_EQ(Stored("PrintJobCancellation"), -1);
}

TEST_F(SparloProgram, ALaterStartSignalsTheResidentInstanceAndOnlyAdministratorsWriteTheRunValue) {
  EXPECT_EQ(Run("/uninstall"), 0);  // nothing running: nothing starts
  Started first{Start("/autostart")};
  ASSERT_TRUE(WaitForMainWindow(first.process));
  EXPECT_EQ(RunValue(), "");  // not an administrator
  EXPECT_EQ(Run(""), 0);      // shows the first and ends
  WriteFile(root / "msgbox/answers", "IDOK\n");
  EXPECT_EQ(Run("/dialog"), 0);  // beside the resident one
  EXPECT_EQ(Run("/uninstall"), 0);
  EXPECT_EQ(win::WaitForSingleObject(first.process, testing_support::kPatienceMilliseconds), win::WAIT_OBJECT_0);
  EXPECT_EQ(UserLog().find("FindWindow"), std::string::npos);

  testing_support::SetRegistryString(win::HKEY_LOCAL_MACHINE, "SOFTWARE\\Tovik\\Platform", "Administrators",
                                     std::string("tester\0", 8), win::REG_MULTI_SZ);
  Started second{Start("/autostart")};
  ASSERT_TRUE(WaitForMainWindow(second.process));
  EXPECT_EQ(RunValue(), "\"" + BinPath("Sparlo") + "\" /hide");
  EXPECT_EQ(Run("/uninstall"), 0);
  EXPECT_EQ(win::WaitForSingleObject(second.process, testing_support::kPatienceMilliseconds), win::WAIT_OBJECT_0);
}

// A FIFO that took the branding file's name in the shared data folder (every
// user writes there) neither stops the start nor receives the shipped copy:
// the program comes up with its built-in links and says why in its log.
TEST_F(SparloProgram, AFifoInPlaceOfTheBrandingFileNeitherHoldsUpNorTakesTheShippedCopy) {
  char shared[win::MAX_PATH] = "";
  ASSERT_EQ(win::SHGetFolderPathA(nullptr, win::CSIDL_COMMON_DOCUMENTS | win::CSIDL_FLAG_CREATE, nullptr, 0, shared),
            win::S_OK);
  const std::string folder = std::string(shared) + "/Ulmer/Sparlo";
  std::filesystem::create_directories(folder);
  ASSERT_EQ(mkfifo((folder + "/Sparlo.ssf").c_str(), 0666), 0);
  Started resident{Start("/hide")};
  ASSERT_TRUE(WaitForMainWindow(resident.process));
  EXPECT_EQ(Run("/uninstall"), 0);
  EXPECT_EQ(win::WaitForSingleObject(resident.process, testing_support::kPatienceMilliseconds), win::WAIT_OBJECT_0);
  EXPECT_NE(UserLog().find("Sparlo.ssf\". Not a regular file"), std::string::npos) << UserLog();
}

// The resident program lends its display to the print jobs of its user while
// it runs; the per-job dialog's own run takes nothing away.
TEST_F(SparloProgram, TheResidentInstanceKeepsItsDisplayInTheVolatileEnvironmentWhileItRuns) {
  const char* display = getenv("DISPLAY");
  const std::string savedDisplay = display ? display : "";
  setenv("DISPLAY", ":42", 1);
  unsetenv("WAYLAND_DISPLAY");
  auto kept = [](const char* name) {
    return testing_support::RegistryString(win::HKEY_CURRENT_USER, "Volatile Environment", name).value_or("(none)");
  };
  Started resident{Start("/hide")};
  ASSERT_TRUE(WaitForMainWindow(resident.process));
  EXPECT_EQ(kept("DISPLAY"), ":42");
  EXPECT_EQ(kept("XDG_RUNTIME_DIR"), runtime);
  EXPECT_EQ(kept("WAYLAND_DISPLAY"), "(none)");
  WriteFile(root / "msgbox/answers", "IDOK\n");
  EXPECT_EQ(Run("/dialog"), 0);
  EXPECT_EQ(kept("DISPLAY"), ":42");
  EXPECT_EQ(Run("/uninstall"), 0);
  EXPECT_EQ(win::WaitForSingleObject(resident.process, testing_support::kPatienceMilliseconds), win::WAIT_OBJECT_0);
  EXPECT_EQ(kept("DISPLAY"), "(none)");
  EXPECT_EQ(kept("XDG_RUNTIME_DIR"), "(none)");
  if (display) setenv("DISPLAY", savedDisplay.c_str(), 1); else unsetenv("DISPLAY");
}

}  // namespace
