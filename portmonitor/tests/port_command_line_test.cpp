/*
 * Checks BuildCommandLine, which turns a port's argument template into the command line for the
 * port program. Each check splits the result again with win::SplitCommandLine and compares the
 * arguments the program would receive. Each placeholder expands inside its own template word.
 * Document names are filtered so they can neither add nor break arguments. %1 is the temporary
 * file only for the main program, the temporary-file flag appends a /File argument, and expansion
 * stops at a line length limit.
 */
#include "port_command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/process.h"

namespace {

// Facts shared by every case. Tests replace the document name or the temporary-file settings
// before building a line.
PortCommandFacts Facts() {
  PortCommandFacts facts;
  facts.tempFileName = "/root/Temp/$1A2B.tmp";
  facts.documentName = "Report";
  facts.userName = "anna";
  return facts;
}

// What the started program gets as its arguments (after its name).
std::vector<std::string> Arguments(const std::string& line) {
  // Splitting the built line the way the started program sees it proves that quoting keeps each
  // expanded value inside one argument.
  auto all = win::SplitCommandLine(line);
  EXPECT_FALSE(all.empty());
  // Drops the program path, which the tests check on their own.
  return {all.begin() + 1, all.end()};
}

struct Case {
  const char* name;
  std::string argumentTemplate;
  std::string document;
  PortProgram which;
  std::vector<std::string> expected;
};

TEST(PortCommandLineTest, PlaceholdersExpandWithinTheirArgument) {
  const Case cases[] = {
      {"plain", "-std", "Report", PortProgram::Program, {"-std"}},
      {"document and user", "-std %d %u", "Report", PortProgram::Program, {"-std", "Report", "anna"}},
      {"percent", "x%%y", "Report", PortProgram::Program, {"x%y"}},
      {"unknown placeholder", "x%zy", "Report", PortProgram::Program, {"x%zy"}},
      {"trailing percent", "x%", "Report", PortProgram::Program, {"x%"}},
      {"filtered name", "%d", "a/b:c", PortProgram::Program, {"abc"}},
      {"all filtered", "<%d>", "<>\"|/\\:,", PortProgram::Program, {"<>"}},
      {"temporary file", "-i %1", "Report", PortProgram::Program, {"-i", "/root/Temp/$1A2B.tmp"}},
      {"no temporary file for the follow-up", "-i %1 x", "Report", PortProgram::FollowUp, {"-i", "x"}},
      {"extra pipe handle", "/h%h", "Report", PortProgram::Program, {"/hffffffff"}},
      {"quoted template words", "\"two words\" %d", "Report", PortProgram::Program, {"two words", "Report"}},
      {"name with blanks stays one argument",
       "-std %d -x",
       "Annual report 2024",
       PortProgram::Program,
       {"-std", "Annual report 2024", "-x"}},
      {"quote injection",
       "-std %d %u",
       "a\" ; touch /tmp/x ; \"b",
       PortProgram::Program,
       {"-std", "a ; touch tmpx ; b", "anna"}},
      {"shell substitution", "%d %u", "$(touch /tmp/x)", PortProgram::Program, {"$(touch tmpx)", "anna"}},
      {"backslashes before a quote", "%d", "x\\\\\" -evil", PortProgram::Program, {"x -evil"}},
      {"tab and newline", "%d", "a\tb\nc", PortProgram::Program, {"a\tb\nc"}},
      {"empty name leaves no argument", "-std %d %u", "", PortProgram::Program, {"-std", "anna"}},
      {"empty template word stays", "\"\" %d", "Report", PortProgram::Program, {"", "Report"}},
  };
  // Each case starts from fresh facts, so only the document name differs. For example, in the
  // filtered-name case "a/b:c" loses its slash and colon and arrives as "abc". An empty name
  // produces no argument at all, while a quoted empty template word stays as an empty argument.
  for (const auto& c : cases) {
    PortCommandFacts facts = Facts();
    facts.documentName = c.document;
    const std::string line = BuildCommandLine("/opt/sparlo/PelnorRun", c.argumentTemplate, c.which, facts);
    EXPECT_EQ(Arguments(line), c.expected) << c.name << ": " << line;
    // The program path must come through as the first argument whatever the template holds.
    EXPECT_EQ(win::SplitCommandLine(line).front(), "/opt/sparlo/PelnorRun") << c.name;
  }
}

// With tempFileUse set, the temporary file is appended as /File followed by its quoted name, for
// both the program and the follow-up. The result is the template's one word plus one, and the
// blank in "My Temp" stays inside that last argument.
TEST(PortCommandLineTest, TemporaryFileUseAppendsItBehindFile) {
  PortCommandFacts facts = Facts();
  facts.tempFileUse = true;
  facts.tempFileName = "/root/My Temp/$1A2B.tmp";
  for (PortProgram which : {PortProgram::Program, PortProgram::FollowUp}) {
    const auto arguments = Arguments(BuildCommandLine("/bin/prog", "-std", which, facts));
    ASSERT_EQ(arguments.size(), 2u);
    EXPECT_EQ(arguments.back(), "/File/root/My Temp/$1A2B.tmp");  // as /File"<name>" splits
  }
}

TEST(PortCommandLineTest, AnEmptyCommandStartsNothingAndAProgramWithBlanksStaysWhole) {
  // An empty command yields an empty line, so nothing is started.
  EXPECT_EQ(BuildCommandLine("", "-std %d", PortProgram::Program, Facts()), "");
  const auto all = win::SplitCommandLine(BuildCommandLine("/opt/my apps/run", "%u", PortProgram::Program, Facts()));
  EXPECT_EQ(all, (std::vector<std::string>{"/opt/my apps/run", "anna"}));
}

TEST(PortCommandLineTest, TheExpansionStopsAtTheLengthLimit) {
  const std::string command = "/bin/p";  // with quotes and blank: 9 characters
  PortCommandFacts facts = Facts();
  facts.documentName = std::string(240, 'd');
  // 9 + 240 < 255: the name fits; a second one no longer does and stays as written.
  auto arguments = Arguments(BuildCommandLine(command, "%d %d", PortProgram::Program, facts));
  ASSERT_EQ(arguments.size(), 2u);
  EXPECT_EQ(arguments[0], facts.documentName);
  EXPECT_EQ(arguments[1], "%d");
  // A long template is cut where the line reaches the limit.
  arguments = Arguments(BuildCommandLine(command, std::string(300, 'a') + " tail", PortProgram::Program, facts));
  ASSERT_EQ(arguments.size(), 1u);
  EXPECT_EQ(arguments[0].size(), 255u - 9u);
  // %h only while the line is shorter than 239 characters.
  arguments = Arguments(BuildCommandLine(command, std::string(228, 'a') + " %h", PortProgram::Program, facts));
  EXPECT_EQ(arguments.back(), "ffffffff");
  arguments = Arguments(BuildCommandLine(command, std::string(229, 'a') + " %h", PortProgram::Program, facts));
  EXPECT_EQ(arguments.back(), "%h");
}

}  // namespace
