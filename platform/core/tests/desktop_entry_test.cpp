// Desktop entries as the desktop reads them, and the Run key's values as the
// current user's log-in entries.
#include "platform/desktop_entry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/errors.h"
#include "platform/registry.h"
#include "testing/machine_root_fixture.h"
#include "testing/raster.h"
#include "testing/registry_values.h"

namespace fs = std::filesystem;
using testing_support::ReadFile;

namespace {

constexpr const char* kRunKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

// desktop-file-validate's findings ("" when it accepts the file quietly).
std::string Validate(const std::string& path) {
  if (!fs::exists("/usr/bin/desktop-file-validate")) return "desktop-file-validate is missing (scripts/bootstrap)";
  const std::string out = path + ".validate";
  const int status = testing_support::RunProgram({"desktop-file-validate", path}, "", out, true);
  return status == 0 ? ReadFile(out) : "status " + std::to_string(status) + ": " + ReadFile(out);
}

std::string Line(const std::string& text, const std::string& key) {
  const std::size_t at = text.find("\n" + key + "=");
  if (at == std::string::npos) return "<none>";
  const std::size_t from = at + key.size() + 2;
  return text.substr(from, text.find('\n', from) - from);
}

class DesktopEntryTest : public testing_support::MachineRootTest {};

TEST_F(DesktopEntryTest, ExecQuotesWhatTheDesktopWouldSplitAndTheValidatorAcceptsIt) {
  const struct {
    std::vector<std::string> exec;
    std::string line;
  } cases[] = {
      {{"/opt/tovik/Sparlo", "/hide"}, "/opt/tovik/Sparlo /hide"},
      {{"/opt/Program Files/Sparlo"}, "\"/opt/Program Files/Sparlo\""},
      {{"/opt/a\"b$c`d/Sparlo"}, "\"/opt/a\\\\\"b\\\\$c\\\\`d/Sparlo\""},
      {{"/opt/back\\slash/Sparlo"}, "\"/opt/back\\\\\\\\slash/Sparlo\""},
      {{"/opt/100%/Sparlo", ""}, "/opt/100%%/Sparlo \"\""},
  };
  int n = 0;
  for (const auto& c : cases) {
    platform::DesktopEntry entry;
    entry.name = "Tovik Sparlo";
    entry.exec = c.exec;
    entry.icon = "/opt/Program Files/icons/sparlo.svg";
    entry.categories = {"Settings", "HardwareSettings", "Printing"};
    const std::string path = platform::ApplicationsFolder() + "/case" + std::to_string(++n) + ".desktop";
    ASSERT_TRUE(platform::WriteDesktopEntry(path, entry));
    const std::string text = ReadFile(path);
    EXPECT_EQ(Line(text, "Exec"), c.line);
    EXPECT_EQ(Validate(path), "") << text;
  }
  EXPECT_EQ(platform::ApplicationsFolder(), root / "home/.local/share/applications");
  EXPECT_EQ(fs::status(platform::ApplicationsFolder() + "/case1.desktop").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

TEST_F(DesktopEntryTest, TheRunKeysValuesAreTheUsersLogInEntriesAndNoOthers) {
  const std::string folder = platform::AutostartFolder();
  EXPECT_EQ(folder, root / "home/.config/autostart");
  const std::string foreign = testing_support::WriteFile(folder + "/tovik-sparlo-0000beef-Sparlo.desktop", "another root's");
  auto entries = [&] {
    std::vector<std::string> names;
    for (const auto& file : fs::directory_iterator(folder)) names.push_back(file.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };

  testing_support::SetRegistryString(win::HKEY_LOCAL_MACHINE, kRunKey, "Sparlo", "\"/opt/Program Files/Sparlo\" /hide");
  testing_support::SetRegistryString(win::HKEY_LOCAL_MACHINE, kRunKey, "Other tool", "/usr/bin/true");
  testing_support::SetRegistryString(win::HKEY_CURRENT_USER, kRunKey, "Mine", "/usr/bin/false");  // not the machine's
  testing_support::SetRegistryString(win::HKEY_LOCAL_MACHINE, "SOFTWARE\\Elsewhere", "Sparlo", "/usr/bin/false");
  ASSERT_EQ(entries().size(), 3u);
  std::string sparlo;
  for (const std::string& name : entries())
    if (name.find("-Sparlo.desktop") != std::string::npos && folder + "/" + name != foreign) sparlo = folder + "/" + name;
  ASSERT_FALSE(sparlo.empty());
  const std::string text = ReadFile(sparlo);
  EXPECT_EQ(Line(text, "Name"), "Sparlo");
  EXPECT_EQ(Line(text, "Exec"), "env SPARLO_ROOT=" + root.Path() + " \"/opt/Program Files/Sparlo\" /hide");
  EXPECT_EQ(Line(text, "TryExec"), "/opt/Program Files/Sparlo");
  EXPECT_EQ(Validate(sparlo), "") << text;

  // A removed value takes its entry along; another root's entry stays.
  win::HKEY run = nullptr;
  ASSERT_EQ(win::RegOpenKeyExA(win::HKEY_LOCAL_MACHINE, kRunKey, 0, win::KEY_SET_VALUE, &run), win::ERROR_SUCCESS);
  EXPECT_EQ(win::RegDeleteValueA(run, "Sparlo"), win::ERROR_SUCCESS);
  EXPECT_EQ(win::RegDeleteValueA(run, "Other tool"), win::ERROR_SUCCESS);
  win::RegCloseKey(run);
  EXPECT_EQ(entries(), std::vector<std::string>{"tovik-sparlo-0000beef-Sparlo.desktop"});
}

}  // namespace
