/*
 * Table-driven checks of the argument parsers and helpers that the print and kill tools share:
 * ParsePrintCommandLine, ParseKillCommandLine, DecimalArgument and SameProcessName. Each case
 * lists the arguments after the program name together with the fields expected back, and
 * SCOPED_TRACE names the argument list of a failing case.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "tools/argument_text.h"
#include "tools/kill_command_line.h"
#include "tools/print_command_line.h"
#include "tools/process_stopper.h"

namespace {

using Arguments = std::vector<std::string>;

// "-sample" matches in any letter case and keeps only the next argument as the printer. A bitmap
// print needs a printer, a file and a positive resolution read like atoi, so "150dpi" gives 150. A
// fourth argument sets noScale only when it is "-noscale" in any case, and five arguments are too
// many.
TEST(PrintCommandLine, ActionsAndTheirArguments) {
  struct Case {
    Arguments arguments;
    PrintCommand::Action action;
    std::string printer, file;
    int32_t resolution;
    bool noScale;
  } cases[] = {
      {{"-sample"}, PrintCommand::kSamplePage, "", "", 0, false},
      {{"-SAMPLE", "Office", "ignored", "too"}, PrintCommand::kSamplePage, "Office", "", 0, false},
      {{"Office", "page.bmp", "300"}, PrintCommand::kBitmapFile, "Office", "page.bmp", 300, false},
      {{"Office", "page.bmp", "600", "-NoScale"}, PrintCommand::kBitmapFile, "Office", "page.bmp", 600, true},
      {{"Office", "page.bmp", "150dpi", "-other"}, PrintCommand::kBitmapFile, "Office", "page.bmp", 150, false},
      // No action: the usage text.
      {{}, PrintCommand::kUsage, "", "", 0, false},
      {{"Office", "page.bmp"}, PrintCommand::kUsage, "", "", 0, false},
      {{"Office", "page.bmp", "300", "-noscale", "extra"}, PrintCommand::kUsage, "", "", 0, false},
      {{"Office", "page.bmp", "0"}, PrintCommand::kUsage, "", "", 0, false},
      {{"Office", "page.bmp", "dpi"}, PrintCommand::kUsage, "", "", 0, false},
      {{"Office", "page.bmp", "-300"}, PrintCommand::kUsage, "", "", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    PrintCommand command = ParsePrintCommandLine(c.arguments);
    EXPECT_EQ(command.action, c.action);
    // A usage result carries no meaningful fields, so only its action is compared.
    if (command.action == PrintCommand::kUsage) continue;
    EXPECT_EQ(command.printerName, c.printer);
    EXPECT_EQ(command.bitmapFileName, c.file);
    EXPECT_EQ(command.resolution, c.resolution);
    EXPECT_EQ(command.noScale, c.noScale);
  }
}

// -default and -n match in any letter case, and -n keeps at most 260 characters of the name, so
// 300 x's become 260. Every other form, including extra arguments, gives no action with all fields
// zero or empty.
TEST(KillCommandLine, ActionsAndTheirArguments) {
  struct Case {
    Arguments arguments;
    bool stopDefault;
    // Only a whole decimal number that fits in int32 is an id, so 2147483648 is rejected. Leading
    // zeros are allowed ("007" gives 7), but a space, a sign, hex or trailing text is not, and 0
    // means no action.
    int32_t processId;
    bool byName;
    std::string name;
  } cases[] = {
      {{"-default"}, true, 0, false, ""},
      {{"-DeFaUlT"}, true, 0, false, ""},
      {{"1234"}, false, 1234, false, ""},
      {{"-N", "PELNORRUN"}, false, 0, true, "PELNORRUN"},
      {{"-n", std::string(300, 'x')}, false, 0, true, std::string(260, 'x')},
      // No action: the usage text.
      {{}, false, 0, false, ""},
      {{"-n"}, false, 0, false, ""},
      {{"0"}, false, 0, false, ""},
      {{"name"}, false, 0, false, ""},
      {{"-x", "name"}, false, 0, false, ""},
      {{"-n", "a", "b"}, false, 0, false, ""},
      {{"-default", "1234"}, false, 0, false, ""},
      // Only a whole decimal number is a process id.
      {{" 12abc"}, false, 0, false, ""},
      {{"12abc"}, false, 0, false, ""},
      {{" 12"}, false, 0, false, ""},
      {{"+12"}, false, 0, false, ""},
      {{"-12"}, false, 0, false, ""},
      {{"0x1F"}, false, 0, false, ""},
      {{"2147483648"}, false, 0, false, ""},
      {{"2147483647"}, false, 2147483647, false, ""},
      {{"007"}, false, 7, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    KillCommand command = ParseKillCommandLine(c.arguments);
    EXPECT_EQ(command.stopDefault, c.stopDefault);
    EXPECT_EQ(command.processId, c.processId);
    EXPECT_EQ(command.byName, c.byName);
    EXPECT_EQ(command.processName, c.name);
    // HasAction must be true exactly when one of the three action fields is set.
    EXPECT_EQ(command.HasAction(), c.stopDefault || c.processId != 0 || c.byName);
  }
}

// Skips leading whitespace, takes one sign and stops at the first non-digit, clamping at INT_MAX
// or INT_MIN instead of overflowing. Text with no digits gives 0, and so does "- 5", since the
// sign must touch the digits.
TEST(DecimalArgument, ReadsLikeAtoiWithoutOverflow) {
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {{"300", 300},     {"  42x", 42},       {"-7", -7},           {"+5", 5},
               {"abc", 0},       {"", 0},             {"- 5", 0},           {"99999999999999999999", INT_MAX},
               {"2147483647", INT_MAX}, {"-2147483648", INT_MIN}, {"-99999999999", INT_MIN}};
  for (const auto& c : cases) EXPECT_EQ(DecimalArgument(c.text), c.value) << c.text;
}

// The last argument makes the comparison case-sensitive. Names compare whole, so "gsx" and a
// trailing ".exe" do not match.
TEST(SameProcessName, IgnoresLetterCaseUnlessAsked) {
  EXPECT_TRUE(SameProcessName("PelnorRun", "PELNORRUN", false));
  EXPECT_FALSE(SameProcessName("PelnorRun", "PELNORRUN", true));
  EXPECT_TRUE(SameProcessName("gs", "gs", true));
  EXPECT_FALSE(SameProcessName("gs", "gsx", false));
  EXPECT_FALSE(SameProcessName("PelnorRun", "PelnorRun.exe", false));
}

}  // namespace
