// An installed product in a fresh machine root, and running the tools.
#pragma once
#include <string>
#include <vector>

#include "platform/types.h"
#include "testing/machine_root_fixture.h"

namespace tools_test {

class ToolsTest : public testing_support::MachineRootTest {
 protected:
  void SetUp() override;

  // The user's settings (HKEY_CURRENT_USER\SOFTWARE\Ulmer\Sparlo).
  void SetSetting(const char* name, win::DWORD value);
  void SetSetting(const char* name, const std::string& text);
  // Runs a built program with SPARLO_ROOT at this root; its standard output
  // goes to `output`.
  int Run(const std::vector<std::string>& argv, std::string* output = nullptr);
  // The message boxes shown so far, one "[caption] text -> answer" a line.
  std::string MessageBoxes() const;
  // The log the tools write once the configuration stands.
  std::string Log() const;

  std::string installDir = root / "Program Files/Tovik Sparlo/";
};

}  // namespace tools_test
