// The computer's paper, as the print service's own queues take it: the
// variables and files of the paper library, then the locale, then Letter.
#include "platform/cups/machine_paper.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "testing/machine_root_fixture.h"
#include "testing/raster.h"

using platform::cups::MachinePaper;
using platform::cups::MediaSize;
namespace fs = std::filesystem;

namespace platform::cups {
void PrintTo(const MediaSize& s, std::ostream* out) { *out << s.width << " x " << s.length; }
}  // namespace platform::cups

namespace {

constexpr MediaSize kA4{2100, 2970}, kLetter{2159, 2794}, kLegal{2159, 3556};

// The variables a case sets; every other one that says a paper is unset.
class PaperEnvironment {
 public:
  explicit PaperEnvironment(const std::vector<std::pair<const char*, std::string>>& set) {
    for (const char* name : {"PAPERSIZE", "PAPERCONF", "LC_ALL", "LC_PAPER", "LANG", "LOCPATH"}) {
      const char* was = std::getenv(name);
      saved_.emplace_back(name, was != nullptr ? std::optional<std::string>(was) : std::nullopt);
      unsetenv(name);
    }
    for (const auto& [name, value] : set) setenv(name, value.c_str(), 1);
  }
  ~PaperEnvironment() {
    for (const auto& [name, value] : saved_)
      value ? setenv(name, value->c_str(), 1) : unsetenv(name);
  }

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

// The computer's paper as a process of its own reads it: glibc keeps what it
// read of LOCPATH for the life of the process, which the leak check counts.
MediaSize MachinePaperOfAChild() {
  int pipe[2];
  if (::pipe(pipe) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    const MediaSize paper = MachinePaper();
    _exit(::write(pipe[1], &paper, sizeof paper) == sizeof paper ? 0 : 1);
  }
  ::close(pipe[1]);
  MediaSize paper{};
  if (child < 0 || ::read(pipe[0], &paper, sizeof paper) != sizeof paper) paper = {};
  ::close(pipe[0]);
  if (child > 0) ::waitpid(child, nullptr, 0);
  return paper;
}

class MachinePaperTest : public testing_support::MachineRootTest {
 protected:
  // A locale of its own whose paper is `width` × `height` millimetres.
  void MakeLocale(const std::string& name, int width, int height) {
    const std::string source = testing_support::WriteFile(
        root / ("locales/" + name + ".src"),
        "LC_PAPER\nheight " + std::to_string(height) + "\nwidth " + std::to_string(width) + "\nEND LC_PAPER\n");
    // Forced: the other categories are left out.
    const int status = testing_support::RunProgram({"localedef", "-c", "-i", source, root / ("locales/" + name)});
    ASSERT_TRUE(fs::exists(root / ("locales/" + name + "/LC_PAPER"))) << status;
  }
};

TEST_F(MachinePaperTest, ThePaperLibrarysVariablesAndFileThenTheLocaleThenLetter) {
  MakeLocale("xx_LG", 216, 356);  // Legal, in whole millimetres
  MakeLocale("xx_DE", 210, 297);
  const std::string legal = testing_support::WriteFile(root / "legal", "# the office's paper\n\n   legal  # more\n");
  const std::string locales = root / "locales";
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, std::string>> environment;
    MediaSize paper;
  };
  const Case cases[] = {
      {"PAPERSIZE, the paper library's name", {{"PAPERSIZE", "a4"}, {"PAPERCONF", legal}}, kA4},
      {"PAPERSIZE, a printer description's name", {{"PAPERSIZE", "Letter"}}, kLetter},
      {"PAPERCONF's file", {{"PAPERCONF", legal}, {"LC_ALL", "xx_DE"}, {"LOCPATH", locales}}, kLegal},
      {"a name of no size counts as none", {{"PAPERSIZE", "napkin"}, {"PAPERCONF", legal}}, kLegal},
      {"LC_PAPER's locale", {{"PAPERCONF", root / "none"}, {"LC_PAPER", "xx_LG"}, {"LANG", "xx_DE"}, {"LOCPATH", locales}},
       kLegal},
      {"LANG's locale", {{"PAPERCONF", root / "none"}, {"LANG", "xx_DE"}, {"LOCPATH", locales}}, kA4},
      {"LC_ALL before LC_PAPER",
       {{"PAPERCONF", root / "none"}, {"LC_ALL", "xx_DE"}, {"LC_PAPER", "xx_LG"}, {"LOCPATH", locales}}, kA4},
      // The C locale's paper is nobody's choice.
      {"the C locale", {{"PAPERCONF", root / "none"}, {"LANG", "C.UTF-8"}}, kLetter},
      {"a locale that is not there", {{"PAPERCONF", root / "none"}, {"LANG", "xx_NOWHERE"}}, kLetter},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PaperEnvironment environment(c.environment);
    EXPECT_EQ(MachinePaperOfAChild(), c.paper);
  }
}

TEST(PaperFile, ItsFirstWordThatIsNoComment) {
  using platform::cups::PaperFileName;
  EXPECT_EQ(PaperFileName("a4\n"), "a4");
  EXPECT_EQ(PaperFileName("# written by the installer\n\t letter\tsecond\r\n"), "letter");
  EXPECT_EQ(PaperFileName("#a4"), "");
  EXPECT_EQ(PaperFileName("\n  \n"), "");
}

}  // namespace
