/*
 * Prepares an installed product in the fixture's machine root and runs built programs there: SetUp
 * creates the install folder and the machine-wide product key, SetSetting writes per-user values
 * under the same key path, and the readers return files that the programs leave under root.
 */
#include "tools_test_support.h"

#include <filesystem>

#include "platform/registry.h"
#include "support/registry_key.h"
#include "testing/raster.h"

using namespace win;

namespace tools_test {

namespace {

constexpr const char* kProductKey = "SOFTWARE\\Ulmer\\Sparlo";

}  // namespace

void ToolsTest::SetUp() {
  std::filesystem::create_directories(installDir);
  CRegistryKey key(HKEY_LOCAL_MACHINE);
  key.CreateKey(kProductKey);
  key.SetString("InstallDir", installDir.c_str());
  key.SetString("ProductVersion", "1.0.0");
}

void ToolsTest::SetSetting(const char* name, DWORD value) {
  CRegistryKey key(HKEY_CURRENT_USER);
  key.CreateKey(kProductKey);
  key.SetDWORD(name, value);
}

void ToolsTest::SetSetting(const char* name, const std::string& text) {
  CRegistryKey key(HKEY_CURRENT_USER);
  key.CreateKey(kProductKey);
  key.SetString(name, text.c_str());
}

int ToolsTest::Run(const std::vector<std::string>& argv, std::string* output) {
  // The output goes through a file under root and is read back only when the caller asks for it;
  // the exit status is returned either way.
  const std::string outputFile = root / "program-output.txt";
  int status = testing_support::RunProgram(argv, "", outputFile);
  if (output != nullptr) *output = testing_support::ReadFile(outputFile);
  return status;
}

std::string ToolsTest::MessageBoxes() const { return testing_support::ReadFile(root / "msgbox/boxes.log"); }

std::string ToolsTest::Log() const {
  return testing_support::ReadFile(root / "Users/tester/AppData/Roaming/Ulmer/Sparlo/Sparlo.log");
}

}  // namespace tools_test
