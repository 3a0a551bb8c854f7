// RumboUpdate end to end against loopback locations: a signed manifest and
// its archive replace an installed program; every failure leaves it as it was.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "loopback_server.h"
#include "signed_release.h"
#include "platform/ipc/com.h"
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

std::string TestProgram(const std::string& name) { return std::string(TEST_PROGRAMS) + "/" + name; }

using update_testing::Sha256Hex;

class RumboUpdateTest : public testing_support::MachineRootTest {
 protected:
  void SetUp() override {
    // The update runs without windows unless a test gives it a display.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) ::unsetenv(name);
    release.emplace(root.Path());
    testing_support::SetRegistryNumber(win::HKEY_LOCAL_MACHINE, kKey, "InitialWaitSeconds", 0);
    // The update program with Kelt beside it, logging on in its settings.
    fs::create_directories(programs);
    for (const char* name : {"RumboUpdate", "Kelt"}) {
      std::error_code linked;
      fs::create_hard_link(BinPath(name), programs + "/" + name, linked);
      if (linked) fs::copy_file(BinPath(name), programs + "/" + name);
    }
    WriteFile(programs + "/_RumboUpdate.ini", "[Settings]\r\nLog=1\r\n");
    // The installed program at 1.0.0.9 beside a file of the user's.
    fs::create_directories(root / "app");
    fs::copy_file(TestProgram("rumbo_test_app_9"), app);
    WriteFile(root / "app/keep.txt", "mine");
    // The release: the program at 1.0.0.10 and a new data file, packed.
    fs::create_directories(root / "release");
    fs::copy_file(TestProgram("rumbo_test_app_10"), root / "release/Sparlo");
    WriteFile(root / "release/data/new.txt", "added");
    fs::create_directories(www);
    EXPECT_EQ(RunProgram({BinPath("Kelt"), root / "release", www + "/sparlo.rar"}, "", root / "kelt.out", true), 0);
    Publish("[Sparlo]\r\nArchive=sparlo.rar\r\nVersion=1.0.0.10\r\nSHA256=" + Sha256Hex(www + "/sparlo.rar") + "\r\n");
  }

  // Writes the manifest and signs it.
  void Publish(const std::string& manifest) { release->Publish(www, manifest); }

  // A new client's query object of the registered update service.
  win::IDispatch* CreateQuery() {
    win::CLSID clsid{};
    win::IDispatch* query = nullptr;
    EXPECT_EQ(win::CLSIDFromProgID("RumboUpdate.Query", &clsid), win::S_OK);
    EXPECT_EQ(win::CoCreateInstance(clsid, nullptr, win::CLSCTX_LOCAL_SERVER, win::IID_IDispatch,
                                    reinterpret_cast<void**>(&query)),
              win::S_OK);
    return query;
  }

  int Update(const std::string& location, const std::string& restart = "/AutoRestart=0") {
    return RunProgram({programs + "/RumboUpdate", "\"" + location + "\"", "\"" + app + "\"", restart}, "",
                      root / "update.out", true);
  }

  std::string Log() {
    for (const auto& e : fs::recursive_directory_iterator(root.Path()))
      if (e.path().filename() == "RumboUpdate.log") return ReadFile(e.path());
    return {};
  }
  std::string ArchiveFolder() {
    for (const auto& e : fs::recursive_directory_iterator(root.Path()))
      if (e.is_directory() && e.path().filename() == "Archives" && e.path().parent_path().filename() == "RumboUpdate")
        return e.path();
    return {};
  }
  bool Updated() { return ReadFile(app) == ReadFile(TestProgram("rumbo_test_app_10")); }
  bool Untouched() {
    return ReadFile(app) == ReadFile(TestProgram("rumbo_test_app_9")) && !fs::exists(root / "app/data/new.txt") &&
           ReadFile(root / "app/keep.txt") == "mine";
  }

  static constexpr const char* kKey = "SOFTWARE\\Ulmer\\RumboUpdate";
  std::optional<update_testing::ReleaseKey> release;
  const std::string app = root / "app/Sparlo";
  const std::string www = root / "www";
  const std::string programs = root / "Program Files/RumboUpdate";
};

TEST_F(RumboUpdateTest, SignedReleaseReplacesTheProgramOverHttpAndFromAFolder) {
  web_testing::LoopbackServer server(www);
  ASSERT_EQ(Update(server.Url("/files")), 0) << ReadFile(root / "update.out") << Log();
  EXPECT_TRUE(Updated());
  EXPECT_EQ(ReadFile(root / "app/data/new.txt"), "added");
  EXPECT_EQ(ReadFile(root / "app/keep.txt"), "mine");
  EXPECT_TRUE(fs::exists(ArchiveFolder() + "/sparlo.rar"));
  EXPECT_TRUE(fs::exists(ArchiveFolder() + "/rumboInfo.ini"));
  EXPECT_EQ(Log().find("Launching"), std::string::npos);
  EXPECT_NE(Log().find("Args: \"" + server.Url("/files") + "\""), std::string::npos);
  // Now at 1.0.0.10: nothing more is offered.
  ASSERT_EQ(Update(server.Url("/files")), 0);
  const std::string log = Log();
  EXPECT_EQ(log.find("Extracting archive"), log.rfind("Extracting archive"));

  // The same release from a folder location, over a fresh 1.0.0.9.
  fs::remove_all(root / "app/data");
  fs::copy_file(TestProgram("rumbo_test_app_9"), app, fs::copy_options::overwrite_existing);
  ASSERT_EQ(Update(www), 0) << Log();
  EXPECT_TRUE(Updated());
}

// With a display the update runs in the progress dialog, which on the
// offscreen platform runs and closes by itself; a failed download's reply is
// shown in the HTML viewer.
TEST_F(RumboUpdateTest, WithADisplayTheUpdateRunsInTheProgressDialog) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  fs::create_directories(root / "runtime");
  fs::permissions(root / "runtime", fs::perms::owner_all);
  ::setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
  web_testing::LoopbackServer server(www);
  EXPECT_EQ(Update(server.Url("/files/nowhere")), 1) << Log();
  EXPECT_TRUE(Untouched());
  const std::string boxes = ReadFile(root / "msgbox/boxes.log");
  EXPECT_NE(boxes.find("THtmlViewerForm2"), std::string::npos) << boxes;

  ASSERT_EQ(Update(server.Url("/files")), 0) << ReadFile(root / "update.out") << Log();
  EXPECT_TRUE(Updated());
  EXPECT_NE(Log().find("Status: Extracting archive"), std::string::npos) << Log();
}

TEST_F(RumboUpdateTest, TheProgramIsStartedAgainUnlessToldNot) {
  ::mkfifo((root / "restarted").c_str(), 0600);
  const int marker = ::open((root / "restarted").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_EQ(Update(www, "/AutoRestart=1"), 0) << Log();
  EXPECT_TRUE(Updated());
  // The restarted program writes its path into the pipe; the poll's limit only guards against a hang.
  pollfd wait{marker, POLLIN, 0};
  ASSERT_EQ(::poll(&wait, 1, testing_support::kPatienceMilliseconds), 1);
  char text[4096] = {};
  EXPECT_GT(::read(marker, text, sizeof text - 1), 0);
  EXPECT_EQ(std::string(text), app + "\n");
  ::close(marker);
}

// Once asked to close, the program comes back even when its update fails.
TEST_F(RumboUpdateTest, AFailedUpdateStartsTheProgramAgain) {
  ::mkfifo((root / "restarted").c_str(), 0600);
  const int marker = ::open((root / "restarted").c_str(), O_RDONLY | O_NONBLOCK);
  Publish("[Sparlo]\r\nArchive=sparlo.rar\r\nVersion=1.0.0.10\r\nSHA256=" + std::string(64, 'A') + "\r\n");
  EXPECT_EQ(Update(www, "/AutoRestart=1"), 1) << Log();
  EXPECT_TRUE(Untouched());
  pollfd wait{marker, POLLIN, 0};
  ASSERT_EQ(::poll(&wait, 1, testing_support::kPatienceMilliseconds), 1) << Log();
  char text[4096] = {};
  EXPECT_GT(::read(marker, text, sizeof text - 1), 0);
  EXPECT_EQ(std::string(text), app + "\n");
  ::close(marker);
}

TEST_F(RumboUpdateTest, EveryFailureExitsOneAndLeavesTheProgramAsItWas) {
  web_testing::LoopbackServer server(www);
  const std::string good = ReadFile(www + "/rumboInfo.ini");
  const std::string digest = Sha256Hex(www + "/sparlo.rar");
  struct Case {
    const char* what;
    std::function<void()> prepare;
    std::string location;
    const char* logged;
  };
  const std::string http = server.Url("/files");
  std::vector<Case> cases = {
      {"manifest 404", [] {}, server.Url("/files/nowhere"), "Cannot download file 'rumboInfo.ini'"},
      {"server down", [] {}, "http://127.0.0.1:9/files", "Cannot download file 'rumboInfo.ini'"},
      {"signature of other bytes", [&] { WriteFile(www + "/rumboInfo.ini", good + "\r\n"); }, http, "does not match any update key"},
      {"signature missing", [&] { fs::remove(www + "/rumboInfo.ini.sig"); }, http, "rumboInfo.ini.sig"},
      {"no key", [&] { testing_support::SetRegistryString(win::HKEY_LOCAL_MACHINE, kKey, "UpdatePublicKey", ""); }, http,
       "No update key is configured"},
      {"no FTP transfer", [] {}, "ftp://127.0.0.1:9/updates", "Cannot download file 'rumboInfo.ini'"},
      {"digest different",
       [&] { Publish("[Sparlo]\r\nArchive=sparlo.rar\r\nVersion=1.0.0.10\r\nSHA256=" + std::string(64, '0') + "\r\n"); },
       http, "SHA-256 of"},
      {"archive with a folder", [&] { Publish("[Sparlo]\r\nArchive=../sparlo.rar\r\nVersion=1.0.0.10\r\nSHA256=" + digest + "\r\n"); },
       http, "not a plain file name"},
      {"kelt fails",
       [&] {
         std::string bytes = ReadFile(www + "/sparlo.rar");
         bytes[70] ^= 0x5A;  // inside the first stream
         WriteFile(www + "/sparlo.rar", bytes);
         Publish("[Sparlo]\r\nArchive=sparlo.rar\r\nVersion=1.0.0.10\r\nSHA256=" + Sha256Hex(www + "/sparlo.rar") + "\r\n");
       },
       http, "Unpacking 'sparlo.rar' failed"},
  };
  const std::string signature = ReadFile(www + "/rumboInfo.ini.sig"), archive = ReadFile(www + "/sparlo.rar");
  const std::string key = release->PublicKey();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.prepare();
    EXPECT_EQ(Update(c.location), 1) << Log();
    EXPECT_NE(Log().find(c.logged), std::string::npos) << Log();
    if (std::string(c.what) != "kelt fails") {
      EXPECT_TRUE(Untouched());
    }
    // Back to the good release.
    WriteFile(www + "/rumboInfo.ini", good);
    WriteFile(www + "/rumboInfo.ini.sig", signature);
    WriteFile(www + "/sparlo.rar", archive);
    testing_support::SetRegistryString(win::HKEY_LOCAL_MACHINE, kKey, "UpdatePublicKey", key);
  }
}

// A manifest that never ends is cut at its cap, one declared huge is refused
// before it comes; neither leaves a file under any name.
TEST_F(RumboUpdateTest, EndlessAndHugeManifestsAreRefusedAndLeaveNothing) {
  web_testing::LoopbackServer server(www);
  for (const char* stream : {"/endless", "/huge"}) {
    SCOPED_TRACE(stream);
    EXPECT_EQ(Update(server.Url(stream)), 1) << Log();
    EXPECT_NE(Log().find("Cannot download file 'rumboInfo.ini'"), std::string::npos) << Log();
    EXPECT_NE(Log().find("larger than 1048576 bytes"), std::string::npos) << Log();
    EXPECT_TRUE(fs::is_empty(ArchiveFolder()));
    EXPECT_TRUE(Untouched());
  }
}

// An error reply that never ends is cut short and reported as the HTTP
// error it is; a password in the location is logged nowhere.
TEST_F(RumboUpdateTest, AnEndlessErrorReplyIsCutAndTheLocationsPasswordIsHidden) {
  web_testing::LoopbackServer server(www);
  const std::string location = server.Url("/failing/503");
  const std::string withPassword = "http://updates:s3cret@" + location.substr(std::string("http://").size());
  EXPECT_EQ(Update(withPassword), 1) << Log();
  const std::string log = Log();
  EXPECT_NE(log.find("Args: \"http://***@127.0.0.1:"), std::string::npos) << log;
  EXPECT_EQ(log.find("s3cret"), std::string::npos) << log;
  EXPECT_NE(log.find("Error download file via HTTP: \r\nHTTP Error 503\r\nxxxx"), std::string::npos) << log;
  EXPECT_NE(log.find("Cannot download file 'rumboInfo.ini'"), std::string::npos) << log;
  EXPECT_LT(log.size(), 64u << 10);
  EXPECT_TRUE(Untouched());
}

// A file name is one segment of the address, blanks and all.
TEST_F(RumboUpdateTest, AnArchiveNameWithBlanksIsFetched) {
  fs::rename(www + "/sparlo.rar", www + "/sparlo 1.0#2.rar");
  Publish("[Sparlo]\r\nArchive=sparlo 1.0#2.rar\r\nVersion=1.0.0.10\r\nSHA256=" + Sha256Hex(www + "/sparlo 1.0#2.rar") +
          "\r\n");
  web_testing::LoopbackServer server(www);
  ASSERT_EQ(Update(server.Url("/files")), 0) << Log();
  EXPECT_TRUE(Updated());
}

TEST_F(RumboUpdateTest, ProgressIsLoggedOnlyWhenSwitchedOnButErrorsAlways) {
  fs::remove(programs + "/_RumboUpdate.ini");
  EXPECT_EQ(Update(root / "nowhere"), 1);
  const std::string log = Log();
  EXPECT_EQ(log.find("Args:"), std::string::npos) << log;
  EXPECT_EQ(log.find("Status:"), std::string::npos) << log;
  EXPECT_NE(log.find("Cannot download file 'rumboInfo.ini'"), std::string::npos) << log;
}

TEST_F(RumboUpdateTest, NothingOfferedEndsWell) {
  const std::string digest = Sha256Hex(www + "/sparlo.rar");
  for (const std::string& manifest : std::vector<std::string>{"[Other]\r\nArchive=sparlo.rar\r\nVersion=9.0.0.0\r\nSHA256=" + digest + "\r\n",
                                     // An archive without its digest cannot be checked: no offer.
                                     std::string("[Sparlo]\r\nArchive=sparlo.rar\r\nVersion=9.0.0.0\r\n"),
                                     "[Sparlo]\r\nArchive=sparlo.rar\r\nVersion=9.0.0.0\r\nSHA256=12ab\r\n",
                                     std::string("[Sparlo]\r\nArchive=\r\nVersion=9.0.0.0\r\n"),
                                     "[Sparlo]\r\nArchive=sparlo.rar\r\nVersion=1.0.0.9\r\nSHA256=" + digest + "\r\n"}) {
    Publish(manifest);
    EXPECT_EQ(Update(www), 0) << manifest << Log();
    EXPECT_TRUE(Untouched());
    EXPECT_EQ(Log().find("Waiting to close"), std::string::npos) << manifest << Log();
  }
  EXPECT_NE(Log().find("gives no SHA256 for 'sparlo.rar'"), std::string::npos) << Log();
}

TEST_F(RumboUpdateTest, HttpsWorksWithTheConfiguredAuthorityOnly) {
  fs::create_directories(root / "tls");
  const auto certificates = web_testing::MakeTestCertificates(root / "tls");
  web_testing::LoopbackServer server(www, certificates.certFile, certificates.keyFile);
  EXPECT_EQ(Update(server.Url("/files")), 1);
  EXPECT_TRUE(Untouched());
  testing_support::SetRegistryString(win::HKEY_LOCAL_MACHINE, "SOFTWARE\\Tovik\\Platform", "CAFile", certificates.caFile);
  EXPECT_EQ(Update(server.Url("/files")), 0) << Log();
  EXPECT_TRUE(Updated());
}

// The query server answers through the COM stand-in. With a display it
// shows a failed check's HTTP error reply in the HTML viewer (offscreen: the
// viewer is logged and answered as unattended forms are) and goes on
// answering after it; without a display it shows nothing and answers the same.
// A query server whose client gives up during a check that never ends ends
// the check itself (its error is logged) instead of running on.
TEST_F(RumboUpdateTest, QueryServerEndsWhenItsClientGivesUp) {
  ASSERT_EQ(RunProgram({programs + "/RumboUpdate", "/regserver"}), 0);
  web_testing::LoopbackServer server(www);
  win::IDispatch* query = CreateQuery();
  ASSERT_NE(query, nullptr);
  win::VARIANT result;
  win::EXCEPINFO error;
  // A manifest without SHA256 is no offer.
  Publish("[Sparlo]\r\nArchive=sparlo.rar\r\nVersion=1.0.0.10\r\n");
  ASSERT_EQ(query->Invoke("IsUpdateAvailable", win::DISPATCH_METHOD, {www, app}, &result, &error), win::S_OK)
      << error.bstrDescription;
  EXPECT_EQ(std::get<bool>(result), false);
  win::CoSetReplyTimeout(1000);
  EXPECT_NE(query->Invoke("IsUpdateAvailable", win::DISPATCH_METHOD, {server.Url("/drip"), app}, &result, &error),
            win::S_OK);
  win::CoSetReplyTimeout(120000);
  // Releasing closes the server's input; it ends by itself before it would be stopped.
  query->Release();
  EXPECT_NE(Log().find("Cannot download file 'rumboInfo.ini'"), std::string::npos) << Log();
}

TEST_F(RumboUpdateTest, QueryServerAnswersAndShowsTheErrorReplyOnlyWithADisplay) {
  ASSERT_EQ(RunProgram({BinPath("RumboUpdate"), "/regserver"}), 0);
  EXPECT_EQ(RunProgram({BinPath("reg"), "query", "HKCR\\AppID\\{8D862980-D381-4846-A472-45FF6831BC2D}"}, "",
                       root / "reg.out", true),
            0);
  EXPECT_NE(ReadFile(root / "reg.out").find("LaunchPermission"), std::string::npos) << ReadFile(root / "reg.out");
  web_testing::LoopbackServer server(www);
  fs::create_directories(root / "runtime");
  fs::permissions(root / "runtime", fs::perms::owner_all);
  ::setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
  for (const bool display : {false, true}) {
    SCOPED_TRACE(display ? "offscreen display" : "no display");
    if (display) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    win::IDispatch* query = CreateQuery();
    ASSERT_NE(query, nullptr);
    win::VARIANT result;
    win::EXCEPINFO error;
    ASSERT_EQ(query->Invoke("IsUpdateAvailable", win::DISPATCH_METHOD, {www, app}, &result, &error), win::S_OK)
        << error.bstrDescription;
    EXPECT_EQ(std::get<bool>(result), true);
    // Unreachable, and a reply of 404: errors; only the reply is shown, and only with a display.
    for (const std::string& location : {std::string("http://127.0.0.1:9/x"), server.Url("/files/nowhere")}) {
      fs::remove(root / "msgbox/boxes.log");
      EXPECT_EQ(query->Invoke("IsUpdateAvailable", win::DISPATCH_METHOD, {location, app}, &result, &error),
                win::DISP_E_EXCEPTION);
      EXPECT_NE(error.bstrDescription.find("Cannot download file"), std::string::npos) << error.bstrDescription;
      const std::string boxes = fs::exists(root / "msgbox/boxes.log") ? ReadFile(root / "msgbox/boxes.log") : "";
      EXPECT_EQ(boxes.find("THtmlViewerForm2") != std::string::npos, display && location != "http://127.0.0.1:9/x")
          << location << ": " << boxes;
    }
    // Calls are still answered after the viewer has gone.
    ASSERT_EQ(query->Invoke("RumboUpdateExeName", win::DISPATCH_PROPERTYGET, {}, &result, &error), win::S_OK);
    EXPECT_EQ(fs::canonical(std::get<std::string>(result)), fs::canonical(BinPath("RumboUpdate")));
    query->Release();
  }

  ASSERT_EQ(RunProgram({BinPath("RumboUpdate"), "/unregserver"}), 0);
  win::CLSID clsid{};
  EXPECT_NE(win::CLSIDFromProgID("RumboUpdate.Query", &clsid), win::S_OK);
}

}  // namespace
