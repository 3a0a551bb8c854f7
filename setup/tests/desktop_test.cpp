// sparlo-install gives the product a place on a Linux desktop: launchers in
// the user's menu with the product's icons, the tray program's log-in entry
// beside its Run value, and --uninstall takes them all away again.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/window.h"
#include "testing/machine_root_fixture.h"
#include "testing/raster.h"
#include "testing/running_program.h"

namespace fs = std::filesystem;
using testing_support::BinPath;
using testing_support::ReadFile;
using testing_support::RunProgram;

namespace {

// desktop-file-validate's findings ("" when it accepts the file quietly).
std::string Validate(const std::string& path) {
  if (!fs::exists("/usr/bin/desktop-file-validate")) return "desktop-file-validate is missing (scripts/bootstrap)";
  const std::string out = path + ".validate";
  const int status = RunProgram({"desktop-file-validate", path}, "", out, true);
  const std::string found = ReadFile(out);
  fs::remove(out);
  return status == 0 ? found : "status " + std::to_string(status) + ": " + found;
}

std::string Line(const std::string& text, const std::string& key) {
  const std::size_t at = text.find("\n" + key + "=");
  if (at == std::string::npos) return "<none>";
  const std::size_t from = at + key.size() + 2;
  return text.substr(from, text.find('\n', from) - from);
}

class DesktopPlace : public testing_support::MachineRootTest {
 protected:
  std::string folder = root / "Program Files/Tovik Sparlo/";
  std::string applications = root / "home/.local/share/applications/";
  std::string autostart = root / "home/.config/autostart";
};

TEST_F(DesktopPlace, TheMenuGetsLaunchersWithTheProductsIconsThatTheValidatorAccepts) {
  ASSERT_EQ(RunProgram({BinPath("sparlo-install")}), 0);
  const struct {
    std::string file, name, program, icon;
  } launchers[] = {
      {"tovik-sparlo.desktop", "Tovik Sparlo", "Sparlo", "sparlo.svg"},
      {"tovik-sparlo-statistics.desktop", "Tovik Sparlo Statistics", "PelnorStat", "pelnorstat.svg"},
  };
  for (const auto& l : launchers) {
    const std::string path = applications + l.file;
    ASSERT_TRUE(fs::exists(path)) << path;
    const std::string text = ReadFile(path);
    EXPECT_EQ(Line(text, "Name"), l.name);
    // The program of this installation, in this machine root (the space is quoted).
    EXPECT_EQ(Line(text, "Exec"), "env SPARLO_ROOT=" + root.Path() + " \"" + folder + l.program + "\"");
    EXPECT_EQ(Line(text, "Icon"), folder + "icons/" + l.icon);
    EXPECT_TRUE(fs::exists(folder + "icons/" + l.icon));
    EXPECT_EQ(Validate(path), "") << text;
  }

  // Another installation's launcher is not this one's to remove.
  const std::string other = testing_support::WriteFile(applications + "tovik-sparlo-statistics.desktop",
                                                       "[Desktop Entry]\nType=Application\nName=Other\nExec=other\n");
  ASSERT_EQ(RunProgram({BinPath("sparlo-install"), "--uninstall"}), 0);
  EXPECT_FALSE(fs::exists(applications + "tovik-sparlo.desktop"));
  EXPECT_TRUE(fs::exists(other));
  EXPECT_FALSE(fs::exists(folder + "icons"));
}

// Uninstalling removes the menu's folders that installing made once they are
// empty (an installation again keeps them its own), and never a folder that
// was there before.
TEST_F(DesktopPlace, UninstallingRemovesTheMenuFoldersThatInstallingMade) {
  const std::string home = root / "home";
  const struct {
    const char* what;
    bool there, installTwice;
  } cases[] = {{"made by the installation", false, true}, {"there before", true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(home);
    if (c.there) fs::create_directories(applications);
    for (int i = 0; i < (c.installTwice ? 2 : 1); ++i) ASSERT_EQ(RunProgram({BinPath("sparlo-install")}), 0);
    ASSERT_TRUE(fs::exists(applications + "tovik-sparlo.desktop"));
    ASSERT_EQ(RunProgram({BinPath("sparlo-install"), "--uninstall"}), 0);
    EXPECT_FALSE(fs::exists(applications + "tovik-sparlo.desktop"));
    EXPECT_EQ(fs::is_directory(applications), c.there);
    EXPECT_EQ(fs::exists(home), c.there);
  }
}

TEST_F(DesktopPlace, TheTraysRunValueStartsItAtLogInUntilUninstallEndsItAndRemovesTheEntry) {
  ASSERT_EQ(RunProgram({BinPath("sparlo-install")}), 0);  // its user becomes an administrator
  const std::string runtime = root / "run";
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  // Started with /autostart, the tray program writes its Run value again.
  testing_support::RunningProgram tray({folder + "Sparlo", "/autostart"}, root / "tray.out");
  std::string entry;
  ASSERT_TRUE(tray.WaitUntil([&] {
    if (fs::is_directory(autostart))
      for (const auto& file : fs::directory_iterator(autostart)) entry = file.path().string();
    return !entry.empty() && win::FindWindowA("TPelnorConfigMainForm", nullptr) != nullptr;
  })) << ReadFile(root / "tray.out");
  const std::string text = ReadFile(entry);
  EXPECT_EQ(Line(text, "Exec"), "env SPARLO_ROOT=" + root.Path() + " \"" + folder + "Sparlo\" /hide");
  EXPECT_EQ(Validate(entry), "") << text;

  // Uninstalling asks the running tray program to end, as the Windows
  // uninstaller does, and the log-in entry goes with the Run value.
  EXPECT_EQ(RunProgram({BinPath("sparlo-install"), "--uninstall"}), 0);
  EXPECT_EQ(tray.WaitForExit(), 0) << ReadFile(root / "tray.out");
  EXPECT_FALSE(fs::exists(entry));
  unsetenv("QT_QPA_PLATFORM");
}

}  // namespace
