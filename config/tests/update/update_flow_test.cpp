// The configuration program's side of an update, end to end: the installed
// Sparlo, driven by a UI script, asks the update service, asks the user,
// ends itself and hands over to RumboUpdate, which installs a signed release
// from a loopback server and starts the new program.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "loopback_server.h"
#include "signed_release.h"
#include "testing/machine_root_fixture.h"
#include "testing/patience.h"
#include "testing/raster.h"
#include "testing/registry_values.h"

namespace {

namespace fs = std::filesystem;
using testing_support::BinPath;
using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::WriteFile;

using update_testing::Sha256Hex;

// The shipped branding text with the given version and update location.
std::string BrandingText(const std::string& updateUrl) {
  std::istringstream shipped(ReadFile(SHIPPED_BRANDING_TEXT));
  std::string text, line;
  while (std::getline(shipped, line)) {
    if (line.rfind("Version=", 0) == 0) line = "Version=9.0.0";
    if (line.rfind("UpdateUrl=", 0) == 0) line = "UpdateUrl=" + updateUrl;
    if (line.rfind("DownloadUrl=", 0) == 0) line = "DownloadUrl=" + updateUrl + "/";
    text += line + "\n";
  }
  return text;
}

class UpdateFlowTest : public testing_support::MachineRootTest {
 protected:
  void SetUp() override {
    fs::create_directories(root / "run");
    fs::permissions(root / "run", fs::perms::owner_all);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
    ASSERT_EQ(RunProgram({BinPath("sparlo-install")}), 0);
    // The release key, and no wait before the program's window is looked for.
    release.emplace(root.Path());
    testing_support::SetRegistryNumber(win::HKEY_LOCAL_MACHINE, kUpdaterKey, "InitialWaitSeconds", 0);
    WriteFile(folder + "_RumboUpdate.ini", "[Settings]\r\nLog=1\r\n");
  }

  std::string RumboLog() {
    for (const auto& e : fs::recursive_directory_iterator(root.Path()))
      if (e.path().filename() == "RumboUpdate.log") return ReadFile(e.path());
    return {};
  }

  static constexpr const char* kUpdaterKey = "SOFTWARE\\Ulmer\\RumboUpdate";
  std::optional<update_testing::ReleaseKey> release;
  const std::string folder = root / "Program Files/Tovik Sparlo/";
  const std::string www = root / "www";
};

TEST_F(UpdateFlowTest, LatestUpdateAsksClosesTheProgramAndTheUpdaterStartsTheNewOne) {
  // The release: a new "Sparlo" (a program that reports its start), packed and signed.
  fs::create_directories(root / "release");
  fs::copy_file(std::string(TEST_PROGRAMS) + "/rumbo_test_app_10", root / "release/Sparlo");
  fs::create_directories(www);
  ASSERT_EQ(RunProgram({BinPath("Kelt"), root / "release", www + "/sparlo.rar"}, "", root / "kelt.out", true), 0);
  release->Publish(www, "[Sparlo]\r\nArchive=sparlo.rar\r\nVersion=99.0.0.0\r\nSHA256=" + Sha256Hex(www + "/sparlo.rar") +
                            "\r\n");
  web_testing::LoopbackServer server(www);
  // The branding file names the loopback server as the update location.
  WriteFile(root / "branding.txt", BrandingText(server.Url("/files")));
  ASSERT_EQ(RunProgram({std::string(TOOLS_FOLDER) + "/encipher_text", root / "branding.txt", folder + "Sparlo.ssf"}), 0);

  ::mkfifo((root / "restarted").c_str(), 0600);
  const int marker = ::open((root / "restarted").c_str(), O_RDONLY | O_NONBLOCK);
  const std::string script = WriteFile(root / "update.script",
                                       "wait TPelnorConfigMainForm\n"
                                       "click popupMenuLatestUpdate\n"
                                       "wait TMessageForm\n"
                                       "click btnYes\n");
  ::setenv("SPARLO_UI_SCRIPT", script.c_str(), 1);
  const int status = RunProgram({folder + "Sparlo"}, "", root / "sparlo.out", true);
  ::unsetenv("SPARLO_UI_SCRIPT");
  // The program ended itself for the update.
  ASSERT_EQ(status, 0) << ReadFile(root / "sparlo.out");

  // The updater, started by the program, installs the release and starts it;
  // the poll's limit only guards against a hang.
  pollfd wait{marker, POLLIN, 0};
  ASSERT_EQ(::poll(&wait, 1, testing_support::kPatienceMilliseconds), 1) << RumboLog();
  char text[4096] = {};
  EXPECT_GT(::read(marker, text, sizeof text - 1), 0);
  ::close(marker);
  EXPECT_EQ(std::string(text), folder + "Sparlo\n");
  EXPECT_EQ(ReadFile(folder + "Sparlo"), ReadFile(std::string(TEST_PROGRAMS) + "/rumbo_test_app_10"));
  // The updater was given the location, the program, its window class and the restart switch.
  const std::string log = RumboLog();
  for (const std::string& argument : {server.Url("/files"), folder + "Sparlo", std::string("TPelnorConfigMainForm"),
                                      std::string("/AutoRestart=1")})
    EXPECT_NE(log.find(argument), std::string::npos) << argument << "\n" << log;
}

}  // namespace
