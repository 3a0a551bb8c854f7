// Jobs printed through the installed virtual printer show in PelnorStat, the
// real program driven offscreen by a UI script.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/registry.h"
#include "testing/machine_root_fixture.h"
#include "testing/raster.h"
#include "testing/registry_values.h"

using testing_support::BinPath;
using testing_support::RunProgram;

namespace {

constexpr const char* kSettings = "SOFTWARE\\Ulmer\\Sparlo";

// The value of one dumped field, "" when missing.
std::string Field(const std::string& dump, const std::string& name) {
  const std::string key = "\n" + name + "=";
  const std::size_t at = ("\n" + dump).find(key);
  if (at == std::string::npos) return "";
  const std::size_t from = at + key.size() - 1;
  return dump.substr(from, dump.find('\n', from) - from);
}

TEST(ViewerEndToEnd, JobsAtTwoLevelsAndAPdfShowInTheSummaryAndTheWeek) {
  testing_support::TempMachineRoot root;
  ASSERT_EQ(RunProgram({BinPath("sparlo-install")}), 0);
  std::string document = "%!PS\n<< /PageSize [612 792] >> setpagedevice\n";
  for (int i = 0; i < 2; ++i) document += "0 setgray 100 100 moveto 200 0 rlineto 0 200 rlineto -200 0 rlineto fill showpage\n";
  const std::string file = testing_support::WriteFile(root / "doc.ps", document);
  testing_support::SetRegistryNumber(win::HKEY_CURRENT_USER, kSettings, "ShowDialog", 0);
  auto print = [&] { return RunProgram({BinPath("spool"), "print", "-p", "Tovik Sparlo", "-d", "doc", "--pages", "2", file}); };
  testing_support::SetRegistryNumber(win::HKEY_CURRENT_USER, kSettings, "SavingsPercentage", 50);
  ASSERT_EQ(print(), 0);
  testing_support::SetRegistryNumber(win::HKEY_CURRENT_USER, kSettings, "SavingsPercentage", 40);
  ASSERT_EQ(print(), 0);
  testing_support::SetRegistryString(win::HKEY_CURRENT_USER, kSettings, "PrintOutFormat", "PDF");
  ASSERT_EQ(print(), 0);

  const std::string dump = root / "dump.txt";
  testing_support::WriteFile(root / "viewer.script",
                             "wait TPelnorStatMainForm\n"
                             "dump chartUsageSummary " + dump + "\n"
                             "dump LabelAverageInkSavings " + dump + "\n"
                             "click BitBtnMoreDetails\n"
                             "set cbViews Weekly\n"
                             "dump chartPageCounterGroupByPrintOutFormat " + dump + "\n"
                             "close TPelnorStatMainForm\n");
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::string runtime = root / "runtime";
  std::filesystem::create_directories(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  setenv("SPARLO_UI_SCRIPT", (root / "viewer.script").c_str(), 1);
  const int result = RunProgram({BinPath("PelnorStat")}, "", root / "viewer.out", true);
  unsetenv("SPARLO_UI_SCRIPT");
  ASSERT_EQ(result, 0) << testing_support::ReadFile(root / "viewer.out");

  const std::string text = testing_support::ReadFile(dump);
  EXPECT_EQ(Field(text, "chartUsageSummary.series.Page Count"), "4 0 2 0") << text;
  EXPECT_EQ(Field(text, "LabelAverageInkSavings.text"), "Total Average Ink Savings: 45.00 %");
  // This week is the last of the six. (The PDF job counts the pages the spooler was told of.)
  EXPECT_EQ(Field(text, "chartPageCounterGroupByPrintOutFormat.series.Printed"), "0 0 0 0 0 4") << text;
  EXPECT_EQ(Field(text, "chartPageCounterGroupByPrintOutFormat.series.PDF"), "0 0 0 0 0 2") << text;
}

}  // namespace
