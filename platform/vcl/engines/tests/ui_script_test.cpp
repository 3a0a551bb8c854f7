/*
 * Tests ParseUiScript, which turns a line-based script into steps, each with a kind, name,
 * argument, mouse action and coordinates, and its 1-based line; a malformed line throws
 * UiScriptError carrying that line and a message.
 */
#include <gtest/gtest.h>

#include "vcl/engines/ui_script.h"

namespace vcl {
namespace {

TEST(UiScript, ReadsEveryStepAndSkipsBlankAndCommentLines) {
  // The wait line ends in CR LF and the dump line in a blank, yet neither the CR nor the blank
  // reaches the name or the file.
  const auto steps = ParseUiScript(
      "# a comment\n"
      "wait TMainForm\r\n"
      "\n"
      "set EditName  two words\\nnext \\\\n\n"
      "set EditEmpty\n"
      "click BtnOk\n"
      "mouse Chart dblclick 10 -3\n"
      "dump EditName out/dump.txt \n"
      "grab TMainForm main.png\n"
      "close TMainForm");
  ASSERT_EQ(steps.size(), 8u);
  EXPECT_EQ(steps[0].kind, UiStepKind::Wait);
  EXPECT_EQ(steps[0].name, "TMainForm");
  EXPECT_EQ(steps[0].line, 2);
  EXPECT_EQ(steps[1].kind, UiStepKind::Set);
  // In the value, \n becomes a newline, while \\n becomes a backslash followed by n.
  EXPECT_EQ(steps[1].argument, " two words\nnext \\n");  // the value begins after one blank
  EXPECT_EQ(steps[1].line, 4);
  EXPECT_EQ(steps[2].argument, "");
  EXPECT_EQ(steps[3].kind, UiStepKind::Click);
  EXPECT_EQ(steps[4].mouse, UiMouseAction::DoubleClick);
  EXPECT_EQ(steps[4].x, 10);
  EXPECT_EQ(steps[4].y, -3);
  EXPECT_EQ(steps[5].argument, "out/dump.txt");
  EXPECT_EQ(steps[6].kind, UiStepKind::Grab);
  EXPECT_EQ(steps[7].kind, UiStepKind::Close);
  EXPECT_EQ(steps[7].line, 10);
}

TEST(UiScript, AMalformedLineNamesItsNumber) {
  // A missing coordinate is reported as an empty one, and 9999999999 is refused as too large to
  // read.
  const struct {
    const char* script;
    int line;
    const char* message;
  } cases[] = {
      {"wait A\nfrobnicate B", 2, "unknown step 'frobnicate'"},
      {"click", 1, "click needs a name"},
      {"\n\ndump A", 3, "dump needs a file"},
      {"mouse A hover 1 2", 1, "unknown mouse action 'hover'"},
      {"mouse A click 1", 1, "bad coordinate ''"},
      {"mouse A click 1 9999999999", 1, "bad coordinate '9999999999'"},
      {"wait A B", 1, "unexpected 'B'"},
  };
  // Each case must throw; reaching ADD_FAILURE means the script parsed.
  for (const auto& c : cases) {
    try {
      ParseUiScript(c.script);
      ADD_FAILURE() << c.script;
    } catch (const UiScriptError& e) {
      EXPECT_EQ(e.Line(), c.line) << c.script;
      EXPECT_STREQ(e.what(), c.message) << c.script;
    }
  }
  // A script one byte over kUiScriptMaxBytes is refused even though it holds only comment
  // characters.
  EXPECT_THROW(ParseUiScript(std::string(kUiScriptMaxBytes + 1, '#')), UiScriptError);
}

}  // namespace
}  // namespace vcl
