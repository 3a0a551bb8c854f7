#include "platform/shell.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/handle.h"
#include "platform/process.h"
#include "testing/machine_root_fixture.h"

using namespace win;
using testing_support::ReadFile;
using testing_support::WriteFile;

namespace {

// A program that appends its arguments, each in brackets, as one line to
// "<itself>.log" and exits with the code in its name's last digit.
std::string MakeRecorder(const std::string& path, int exitCode = 0) {
  WriteFile(path, "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done >> \"$0.log\"\necho >> \"$0.log\"\nexit " +
                      std::to_string(exitCode) + "\n");
  chmod(path.c_str(), 0755);
  return path;
}

class ShellTest : public testing_support::MachineRootTest {
 protected:
  void SetUp() override {
    opener = MakeRecorder(root / "opener");
    setenv("SPARLO_OPENER", opener.c_str(), 1);
  }
  void TearDown() override { unsetenv("SPARLO_OPENER"); }

  // Runs ShellExecuteExA and waits for what it started; the shell's code and
  // the started program's exit code.
  struct Outcome {
    std::uintptr_t code;
    DWORD exitCode = 0;
  };
  Outcome Run(const char* verb, const std::string& file, const char* parameters = nullptr) {
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = verb;
    info.lpFile = file.c_str();
    info.lpParameters = parameters;
    info.nShow = SW_SHOWNORMAL;
    const BOOL ok = ShellExecuteExA(&info);
    Outcome outcome{reinterpret_cast<std::uintptr_t>(info.hInstApp)};
    EXPECT_EQ(ok != FALSE, outcome.code > 32);
    if (info.hProcess != nullptr) {
      EXPECT_EQ(WaitForSingleObject(info.hProcess, INFINITE), WAIT_OBJECT_0);
      GetExitCodeProcess(info.hProcess, &outcome.exitCode);
      CloseHandle(info.hProcess);
    }
    return outcome;
  }
  std::string OpenerLog() { return ReadFile(opener + ".log"); }

  std::string opener;
};

TEST_F(ShellTest, AddressesAndDocumentsReachTheOpenerAsOneArgument) {
  const std::string doc = WriteFile(root / "my docs/report 1.txt", "x");
  mkdir((root / "folder").c_str(), 0755);
  struct Case {
    std::string file, opened;
  } cases[] = {
      // Addresses are handed on without looking for a file.
      {"http://x.test/a b?q=\"1\"", "http://x.test/a b?q=\"1\""},
      {"HTTPS://x.test/", "HTTPS://x.test/"},
      {"mailto:someone@x.test", "mailto:someone@x.test"},
      {"file:///nowhere/at all", "file:///nowhere/at all"},
      {"\"https://x.test/quoted\"", "https://x.test/quoted"},
      // Existing documents and folders, quoted or not.
      {doc, doc},
      {"\"" + doc + "\"", doc},
      {root / "folder", root / "folder"},
  };
  std::string expected;
  for (const auto& c : cases) {
    EXPECT_GT(Run("open", c.file).code, 32u) << c.file;
    expected += "[" + c.opened + "]\n";
  }
  EXPECT_EQ(OpenerLog(), expected);
}

TEST_F(ShellTest, NothingThatLooksLikeAnOptionReachesTheOpener) {
  WriteFile(root / "-h", "x");
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(root.Path().c_str()), 0);
  EXPECT_GT(Run(nullptr, "-h").code, 32u);
  ASSERT_EQ(chdir(previous), 0);
  EXPECT_EQ(OpenerLog(), "[./-h]\n");
}

TEST_F(ShellTest, FailuresStartNothing) {
  EXPECT_EQ(Run("open", root / "missing.txt").code, std::uintptr_t(SE_ERR_FNF));
  EXPECT_EQ(Run("open", "").code, std::uintptr_t(SE_ERR_FNF));
  EXPECT_EQ(Run("open", "no-such-program-anywhere").code, std::uintptr_t(SE_ERR_FNF));
  EXPECT_EQ(Run("print", "https://x.test/").code, std::uintptr_t(SE_ERR_NOASSOC));
  EXPECT_EQ(OpenerLog(), "");
  setenv("SPARLO_OPENER", (root / "no-opener").c_str(), 1);
  EXPECT_EQ(Run("open", "https://x.test/").code, std::uintptr_t(SE_ERR_NOASSOC));
  // The plain call answers the same codes.
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(ShellExecuteA(nullptr, "open", (root / "missing").c_str(), nullptr,
                                                           nullptr, SW_SHOWNORMAL)),
            std::uintptr_t(SE_ERR_FNF));
}

TEST_F(ShellTest, ProgramsRunWithTheirParametersSplitByWindowsRulesAndNoShell) {
  const std::string program = MakeRecorder(root / "my programs/tool", 7);
  const auto outcome = Run("open", "\"" + program + "\"", R"(a "b c" d\"e $(touch pwned);x)");
  EXPECT_GT(outcome.code, 32u);
  EXPECT_EQ(outcome.exitCode, 7u);  // a start-and-wait answers the program's exit code
  EXPECT_EQ(ReadFile(program + ".log"), "[a][b c][d\"e][$(touch][pwned);x]\n");
  EXPECT_EQ(OpenerLog(), "");
  // "tool.exe" names the program tool of this platform.
  EXPECT_EQ(Run(nullptr, program + ".exe", "again").exitCode, 7u);
  EXPECT_EQ(ReadFile(program + ".log"), "[a][b c][d\"e][$(touch][pwned);x]\n[again]\n");
}

TEST_F(ShellTest, HelpContentsOpenTheHelpFileAndTopicsAreNotResolved) {
  // The opener reports through a pipe the test reads until it has written and gone.
  const std::string fifo = root / "help.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  WriteFile(opener, "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > '" + fifo + "'\n");
  const std::string help = WriteFile(root / "my help/X.chm", "x");
  EXPECT_NE(HtmlHelpA(nullptr, help.c_str(), HH_DISPLAY_TOC, 0), nullptr);
  EXPECT_EQ(ReadFile(fifo), "[" + help + "]");
  EXPECT_EQ(HtmlHelpA(nullptr, help.c_str(), HH_HELP_CONTEXT, 12), nullptr);
  EXPECT_EQ(HtmlHelpA(nullptr, (root / "missing.chm").c_str(), HH_DISPLAY_TOC, 0), nullptr);
  EXPECT_EQ(WinHelpA(nullptr, help.c_str(), HELP_FINDER, 0), FALSE);
}

}  // namespace

// The viewer a document is opened with outlives whatever ends its starter's
// process group (a print job's end) and holds none of its starter's handles:
// it runs in a session of its own, its standard handles the null device,
// and no descriptor the starter inherited reaches it.
TEST_F(ShellTest, TheOpenerRunsApartFromItsStarter) {
  const std::string opener =
      WriteFile(root / "apart", "#!/bin/sh\nset -- $(cat /proc/$$/stat)\necho \"$6 $(readlink /proc/$$/fd/0 "
                                "/proc/$$/fd/1 /proc/$$/fd/2 /proc/$$/fd/47 || echo none)\" > \"$0.log\"\n");
  chmod(opener.c_str(), 0755);
  setenv("SPARLO_OPENER", opener.c_str(), 1);
  const std::string doc = WriteFile(root / "report.txt", "x");
  // A descriptor inherited, as a port hands its program an extra pipe.
  const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::dup2(null, 47), 47);
  ::close(null);
  EXPECT_GT(Run("open", doc).code, 32u);
  ::close(47);
  const std::string said = ReadFile(opener + ".log");
  EXPECT_NE(said.substr(0, said.find(' ')), std::to_string(getsid(0))) << said;
  EXPECT_EQ(said.substr(said.find(' ') + 1), "/dev/null\n/dev/null\n/dev/null\nnone\n") << said;
}
