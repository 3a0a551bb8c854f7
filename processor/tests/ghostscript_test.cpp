/*
 * Tests CGhostscript without rendering a job. Its constructor picks an installation from registry
 * keys. WriteArgumentFile writes HeskWrite.cfg into the data folder and builds the command line
 * that names that file. Run depends on both steps: if either fails, it logs the failure, never
 * calls the page routine and reports the run as failed. The thread entry functions given a null
 * driver and the Dump output are checked as well. The log is named in SetUp so that its lines can
 * be compared.
 */
#include "processor/ghostscript.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/process.h"
#include "processor_test_support.h"
#include "support/support_log.h"
#include "testing/machine_root_fixture.h"

using namespace win;
using namespace processor_test;

namespace {

class GhostscriptTest : public testing_support::MachineRootTest {
 protected:
  void SetUp() override {
    SetLogFileName(log.c_str());
    std::filesystem::create_directories(dataDir);
  }
  std::string log = root / "sparlo.log";
  std::string dataDir = root / "data/";
};

// Three registry layouts are searched. With none installed, every field is empty, but a preferred
// "Default" still becomes GSVersion. With several installed and no preference, the GPL\Ghostscript
// key wins. Preferring "7.05" picks the GNU key, and preferring "8.54" when only GNU 7.05 exists
// falls back to it. GSPath is the executable's folder with a trailing slash.
TEST_F(GhostscriptTest, GhostscriptIsLookedUpInTheRegistry) {
  constexpr const char* gpl = "SOFTWARE\\GPL\\Ghostscript\\8.54";
  constexpr const char* gplNamed = "SOFTWARE\\GPL Ghostscript\\8.54";
  constexpr const char* gnu = "SOFTWARE\\GNU Ghostscript\\7.05";
  struct Case {
    std::vector<const char*> installed;
    const char* preferred;
    std::string path, version, lib;
  };
  const std::vector<Case> cases = {
      {{}, "", "", "", ""},
      {{}, "Default", "", "Default", ""},
      {{gpl}, "", "/opt/gpl/bin/", "8.54", "/opt/gpl/lib"},
      {{gplNamed}, "Default", "/opt/gplnamed/bin/", "8.54", "/opt/gplnamed/lib"},
      {{gnu}, "8.54", "/opt/gnu/bin/", "7.05", "/opt/gnu/lib"},
      {{gpl, gplNamed, gnu}, "", "/opt/gpl/bin/", "8.54", "/opt/gpl/lib"},
      {{gpl, gnu}, "7.05", "/opt/gnu/bin/", "7.05", "/opt/gnu/lib"},
  };
  auto folderOf = [](const std::string& key) {
    return key == gpl ? "/opt/gpl" : key == gplNamed ? "/opt/gplnamed" : "/opt/gnu";
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.installed.size()) + " installed, preferring \"" + c.preferred + "\"");
    // Every key is deleted before each case so that one case's installs do not carry over. Return
    // values are ignored because a key may be absent.
    for (const char* key : {gpl, gplNamed, gnu}) RegDeleteTreeA(HKEY_LOCAL_MACHINE, key);
    for (const char* key : c.installed)
      InstallGhostscriptKey(key, std::string(folderOf(key)) + "/bin/gs", std::string(folderOf(key)) + "/lib");
    CGhostscript gs(dataDir.c_str(), c.preferred);
    EXPECT_EQ(gs.GSPath, c.path);
    EXPECT_EQ(gs.GSVersion, c.version);
    EXPECT_EQ(gs.GSLibPath, c.lib);
    EXPECT_EQ(gs.GSDataDir, dataDir);
  }
}

// By default the file holds bmp256, letter and 300 dpi, with each switch on its own line, a
// leading blank and CR LF. With the STDOUT method the output is "-", Ghostscript's own stdout text
// goes to stderr so standard output carries only page data, and "-_" reads the job from standard
// input.
TEST_F(GhostscriptTest, TheArgumentFileAndCommandLineAreTheDriversOwn) {
  InstallGhostscriptKey(kGhostscriptKey, "/usr/bin/gs", "/usr/share/ghostscript/10.00.0/lib");
  CGhostscript gs(dataDir.c_str(), "");
  std::string commandLine;
  ASSERT_TRUE(gs.WriteArgumentFile(dataDir.c_str(), commandLine));
  EXPECT_EQ(testing_support::ReadFile(dataDir + "HeskWrite.cfg"),
            " -I\"/usr/share/ghostscript/10.00.0/lib\"\r\n"
            " -sDEVICE=bmp256\r\n"
            " -sPAPERSIZE=letter\r\n"
            " -r300\r\n"
            " -dCompatibilityLevel=1.4\r\n"
            " -dNOPAUSE\r\n"
            " -dBATCH\r\n"
            " -dNOPROMPT\r\n"
            " -dSAFER\r\n"
            " -dCOLORSCREEN=false\r\n"
            " -dEncodeColorImages=true\r\n"
            " -dAutoFilterColorImages=false\r\n"
            " -dColorImageFilter=/FlateEncode\r\n");
  EXPECT_EQ(commandLine,
            "\"/usr/bin/gs\" @" + dataDir + "HeskWrite.cfg -sOutputFile=-  -q -sstdout=%stderr -f -_");

  // With FILEOUT the output name is joined to the data folder and quoted, and the input file
  // follows -f. The device and resolution appear in the argument file.
  gs.GSOutputMethod = CGhostscript::FILEOUT;
  gs.GSDevice = "pdfwrite";
  gs.GSOutputFile = "_qo_%04d.tm_.pdf";
  gs.GSResolution = 600;
  gs.GSInputFile = "/var/spool/job.ps";
  ASSERT_TRUE(gs.WriteArgumentFile(dataDir.c_str(), commandLine));
  EXPECT_EQ(commandLine, "\"/usr/bin/gs\" @" + dataDir + "HeskWrite.cfg -sOutputFile=\"" + dataDir +
                             "_qo_%04d.tm_.pdf\"  -q  -f /var/spool/job.ps");
  std::string cfg = testing_support::ReadFile(dataDir + "HeskWrite.cfg");
  EXPECT_NE(cfg.find(" -sDEVICE=pdfwrite\r\n -sPAPERSIZE=letter\r\n -r600\r\n"), std::string::npos);
}

// Each path must come back as exactly one argument, keeping blanks, quotes, trailing backslashes
// and percent signs. A relative path is joined to the current directory, so a name starting with
// "-" or "@" cannot act as a switch. "-_" stays the standard-input marker, and a library path with
// blanks is quoted in its -I line.
TEST_F(GhostscriptTest, PathsReachGhostscriptAsOneArgumentEach) {
  InstallGhostscriptKey(kGhostscriptKey, "/usr/bin/gs", "/lib with blanks");
  const std::string spacedData = root / "my data/";
  std::filesystem::create_directories(spacedData);
  const std::string cwd = std::filesystem::current_path().string();
  struct Case {
    std::string input, argument;
  };
  const std::vector<Case> cases = {
      {"/jobs/a b.ps", "/jobs/a b.ps"},
      {"/jobs/say \"hi\".ps", "/jobs/say \"hi\".ps"},
      {"/jobs/back\\slash\\", "/jobs/back\\slash\\"},
      {"/jobs/100%.ps", "/jobs/100%.ps"},
      {"-dNOSAFER", cwd + "/-dNOSAFER"},  // a relative path is made full, never a switch
      {"@more-switches", cwd + "/@more-switches"},
      {"job.ps", cwd + "/job.ps"},
      {"-_", "-_"},
  };
  CGhostscript gs(spacedData.c_str(), "");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    gs.GSInputFile = c.input;
    std::string commandLine;
    ASSERT_TRUE(gs.WriteArgumentFile(spacedData.c_str(), commandLine));
    const std::vector<std::string> expected = {
        "/usr/bin/gs", "@" + spacedData + "HeskWrite.cfg", "-sOutputFile=-", "-q", "-sstdout=%stderr", "-f",
        c.argument};
    EXPECT_EQ(SplitCommandLine(commandLine), expected);
  }
  EXPECT_NE(testing_support::ReadFile(spacedData + "HeskWrite.cfg").find(" -I\"/lib with blanks\"\r\n"),
            std::string::npos);
}

// The data folder does not exist, so HeskWrite.cfg cannot be created. The absent argument record
// shows that the program was never started.
TEST_F(GhostscriptTest, AnArgumentFileThatCannotBeWrittenMeansNoRun) {
  InstallFakeGhostscript(root.Path());
  const std::string arguments = root / "gs-args";
  setenv("FAKE_GS_ARGS", arguments.c_str(), 1);
  const std::string missing = root / "missing/";
  CGhostscript gs(missing.c_str(), "");
  gs.GSInputFile = root / "job.ps";
  int pages = 0;
  gs.Run([&pages](const char*) { ++pages; });
  EXPECT_EQ(pages, 0);
  EXPECT_FALSE(gs.LastRunSucceeded());
  EXPECT_FALSE(std::filesystem::exists(arguments));
  EXPECT_EQ(LogLines(log).at(0), "[GhostScript] Could not create the " + missing + "HeskWrite.cfg file.");
}

// The registered executable does not exist. The last two log lines are the CreateChildProcess
// failure and then the command line, beginning with the quoted path and "@".
TEST_F(GhostscriptTest, AProgramThatCannotBeStartedIsLogged) {
  InstallGhostscriptKey(kGhostscriptKey, root / "nowhere/gs", "");
  CGhostscript gs(dataDir.c_str(), "");
  gs.GSInputFile = root / "job.ps";
  gs.Run(nullptr);
  EXPECT_FALSE(gs.LastRunSucceeded());
  auto lines = LogLines(log);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "CreateChildProcess() failed.");
  // rfind with position 0 is true only when the line starts with the text.
  EXPECT_EQ(lines[lines.size() - 1].rfind("Could not launch \"" + root / "nowhere/gs\" @", 0), 0u);
}

// Given null, both thread bodies log once and return -1 as a DWORD.
TEST_F(GhostscriptTest, ThreadBodiesWithoutADriverEndAtOnce) {
  EXPECT_EQ(CGhostscript::StdoutReaderThread(nullptr), static_cast<DWORD>(-1));
  EXPECT_EQ(CGhostscript::StdinWriterThread(nullptr), static_cast<DWORD>(-1));
  EXPECT_EQ(LogLines(log), (std::vector<std::string>{"GS object pointer is null.", "GS object pointer is null."}));
}

// Preferring "Default" with one key installed gives that key's 8.54. GSExecutable is the file name
// split off the registered path, and GSOutputMethod is written by name.
TEST_F(GhostscriptTest, DumpWritesTheSettings) {
  InstallGhostscriptKey(kGhostscriptKey, "/usr/bin/gs", "/usr/share/ghostscript/10.00.0/lib");
  CGhostscript gs(dataDir.c_str(), "Default");
  gs.Dump();
  const std::vector<std::string> expected = {
      "[GhostScript]",
      "  - GSVersion = 8.54",
      "  - GSPath = /usr/bin/",
      "  - GSLibPath = /usr/share/ghostscript/10.00.0/lib",
      "  - GSExecutable = gs",
      "  - GSDevice = bmp256",
      "  - GSPaperSize = letter",
      "  - GSOutputFile = _qo_%04d.tm_",
      "  - GSTempFile = _qo_????.tm_.*",
      "  - GSInputFile = -_",
      "  - GSDataDir = " + dataDir,
      "  - GSResolution = 300",
      "  - GSOutputMethod = STDOUT",
      "",
  };
  EXPECT_EQ(LogLines(log), expected);
}

}  // namespace
