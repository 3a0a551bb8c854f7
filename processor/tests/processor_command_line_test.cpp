#include "processor/processor_command_line.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/process.h"
#include "processor/ghostscript.h"

TEST(ProcessorCommandLine, MethodsInputsAndTheMonitorsTemporaryFile) {
  using V = std::vector<std::string>;
  struct Case {
    V arguments;
    int method;
    std::string input, temp;
  } cases[] = {
      {{}, CGhostscript::STDOUT, "", ""},
      {{"-FILE", "/jobs/a.ps"}, CGhostscript::FILEOUT, "/jobs/a.ps", ""},
      {{"-x", "-Std", "-file"}, CGhostscript::STDOUT, "", ""},
      {{"/File/tmp/$a.tmp"}, CGhostscript::STDOUT, "", "/tmp/$a.tmp"},
      // A lone "/File" is passed over and the next argument read by the rule.
      {{"-file", "/File", "quick.ps"}, CGhostscript::FILEOUT, "quick.ps", ""},
      {{"-std", "/FILE", "/tmp/x y.ps", "job.ps"}, CGhostscript::STDOUT, "/tmp/x y.ps", ""},
      // Only a name that begins with a letter, or an absolute path, is the job file.
      {{"/dialog", "\"quoted", "second"}, CGhostscript::STDOUT, "second", ""},
      {{"9job.ps"}, CGhostscript::STDOUT, "", ""},
      {{"\"a.ps\"", "./b.ps", "_c.ps", "\xc3\xa9t\xc3\xa9.ps", "-file"}, CGhostscript::FILEOUT, "", ""},
      {{"/FILE/t", "/home/u/doc.ps", "later.ps"}, CGhostscript::STDOUT, "/home/u/doc.ps", "/t"},
  };
  for (const auto& c : cases) {
    ProcessorCommandLine line = ParseProcessorCommandLine(c.arguments);
    EXPECT_EQ(line.outputMethod, c.method);
    EXPECT_EQ(line.inputFile, c.input);
    EXPECT_EQ(line.monitorTempFile, c.temp);
  }
}

TEST(ProcessorCommandLine, TheMonitorsQuotedFileArrivesAsOneArgument) {
  // The port monitor appends /File"<path>"; Windows' rules make that one argument.
  auto arguments = win::SplitCommandLine("PelnorRun -std /File\"/tmp/with space/$1.tmp\"");
  arguments.erase(arguments.begin());
  ProcessorCommandLine line = ParseProcessorCommandLine(arguments);
  EXPECT_EQ(line.monitorTempFile, "/tmp/with space/$1.tmp");
  EXPECT_EQ(line.inputFile, "");
}

TEST(ProcessorCommandLine, OverlongInputPathsAreRefused) {
  EXPECT_THROW(ParseProcessorCommandLine({std::string(261, 'a')}), std::invalid_argument);
  EXPECT_NO_THROW(ParseProcessorCommandLine({std::string(260, 'a')}));
}
