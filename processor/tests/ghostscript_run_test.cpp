// Whole runs: the real Ghostscript for what it must do, fake_gs for what a
// misbehaving one may do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/errors.h"
#include "platform/file.h"
#include "platform/handle.h"
#include "platform/process.h"
#include "processor/ghostscript.h"
#include "processor_test_support.h"
#include "support/support_log.h"
#include "testing/file_size_limit.h"
#include "testing/machine_root_fixture.h"
#include "testing/registry_values.h"

using namespace win;
using namespace processor_test;

namespace {

// Three small pages of widths 1, 2 and 3 inches, so that their order shows
// in their sizes.
constexpr const char* kThreePages =
    "%!PS\n"
    "1 1 3 { /w exch 72 mul def << /PageSize [w 72] >> setpagedevice 0 0 moveto w 72 lineto stroke showpage } for\n";

// The job on standard input from a pipe the test writes.
class JobPipe {
 public:
  JobPipe() { EXPECT_TRUE(CreatePipe(&read, &write, nullptr, 0)); }
  ~JobPipe() {
    CloseWriteEnd();
    CloseReadEnd();
  }
  void Write(const std::string& bytes) {
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(write, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
  }
  void CloseWriteEnd() {
    if (write != nullptr) CloseHandle(write);
    write = nullptr;
  }
  void CloseReadEnd() {
    if (read != nullptr) CloseHandle(read);
    read = nullptr;
  }
  HANDLE read = nullptr;
  HANDLE write = nullptr;
};

class GhostscriptRunTest : public testing_support::MachineRootTest {
 protected:
  void SetUp() override {
    SetLogFileName((root / "sparlo.log").c_str());
    std::filesystem::create_directories(dataDir);
  }

  std::unique_ptr<CGhostscript> Driver() {
    auto gs = std::make_unique<CGhostscript>(dataDir.c_str(), "");
    EXPECT_FALSE(gs->GSPath.empty());
    gs->GSResolution = 10;
    return gs;
  }

  // Runs and keeps what each page file held when it was handed on.
  void Run(CGhostscript& gs) {
    gs.Run([this](const char* path) {
      pagePaths.push_back(path);
      pages.push_back(testing_support::ReadFile(path));
    });
  }

  // Runs with `job` coming on standard input (from a thread, as it may not
  // fit in the pipe).
  void RunOnStandardInput(CGhostscript& gs, const std::string& job) {
    JobPipe input;
    gs.JobInput = input.read;
    std::thread feeder([&] {
      input.Write(job);
      input.CloseWriteEnd();
    });
    Run(gs);
    feeder.join();
  }

  // The files Ghostscript's run left in the data folder besides its argument file.
  std::vector<std::string> DataFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dataDir))
      if (entry.path().filename() != "HeskWrite.cfg") names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  static std::vector<std::string> PageNames(int count) {
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i) names.push_back("_qo_000" + std::to_string(i) + ".tm_");
    return names;
  }

  std::string dataDir = root / "data/";
  std::vector<std::string> pagePaths;
  std::vector<std::string> pages;
};

TEST_F(GhostscriptRunTest, AThreePageJobOnStandardInputGivesThreePagesInOrder) {
  InstallDebianGhostscript();
  auto gs = Driver();
  RunOnStandardInput(*gs, kThreePages);
  EXPECT_TRUE(gs->LastRunSucceeded());
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pagePaths[0], dataDir + "_qo_0001.tm_");
  EXPECT_EQ(pagePaths[2], dataDir + "_qo_0003.tm_");
  for (size_t i = 0; i < pages.size(); ++i) {
    EXPECT_EQ(pages[i].substr(0, 2), "BM");
    if (i > 0) {
      EXPECT_GT(pages[i].size(), pages[i - 1].size());
    }
  }
  EXPECT_EQ(DataFiles(), PageNames(3));
}

TEST_F(GhostscriptRunTest, AnInputFileWithAnyCharactersInItsPathIsRendered) {
  InstallDebianGhostscript();
  auto gs = Driver();
  gs->GSInputFile = testing_support::WriteFile(root / "my jobs/it's \"three\" 100%.ps", kThreePages);
  Run(*gs);
  EXPECT_EQ(pages.size(), 3u);
}

TEST_F(GhostscriptRunTest, AJobOnStandardInputReachesGhostscriptByteForByte) {
  InstallDebianGhostscript();
  auto gs = Driver();
  // The job reads the raw bytes that follow it and prints one page when they
  // arrived unchanged, two when not.
  std::string job =
      "%!PS\n<< /PageSize [72 72] >> setpagedevice\n"
      "currentfile 8 string readstring\n";
  job += std::string("\x1A\r\n\0\r\n\x1A\n", 8);
  job += "pop /s exch def\ns <1A0D0A000D0A1A0A> eq { 1 } { 2 } ifelse { showpage } repeat\n";
  RunOnStandardInput(*gs, job);
  EXPECT_EQ(pages.size(), 1u);
}

TEST_F(GhostscriptRunTest, TheFileMethodLetsGhostscriptWriteTheOutputFiles) {
  InstallDebianGhostscript();
  // Quotes and percent signs in the folder's name are the folder's, not
  // switches or page-number places.
  for (const std::string& folder : {dataDir, root / "odd \"data\" 100%d\\/"}) {
    SCOPED_TRACE(folder);
    dataDir = folder;
    std::filesystem::create_directories(dataDir);
    auto gs = Driver();
    gs->GSOutputMethod = CGhostscript::FILEOUT;
    gs->GSDevice = "pdfwrite";
    gs->GSOutputFile = "_qo_%04d.tm_.pdf";
    gs->GSInputFile = testing_support::WriteFile(root / "job.ps", kThreePages);
    Run(*gs);
    EXPECT_TRUE(gs->LastRunSucceeded());
    EXPECT_TRUE(pages.empty());
    EXPECT_EQ(DataFiles(), (std::vector<std::string>{"_qo_0001.tm_.pdf", "_qo_0002.tm_.pdf", "_qo_0003.tm_.pdf"}));
    EXPECT_EQ(testing_support::ReadFile(dataDir + "_qo_0001.tm_.pdf").substr(0, 5), "%PDF-");
  }
}

// -dSAFER lets a job delete files in Ghostscript's temporary folder; with the
// machine root inside it a job could erase the registry.
TEST_F(GhostscriptRunTest, AJobTouchesNothingOutsideItsOwnTemporaryFolder) {
  InstallDebianGhostscript();
  setenv("TMPDIR", root.Path().c_str(), 1);
  setenv("TEMP", root.Path().c_str(), 1);
  const std::string victim = testing_support::WriteFile(root / "victim.txt", "keep me");
  testing_support::SetRegistryString(HKEY_CURRENT_USER, "SOFTWARE\\Victim", "Value", "kept");
  std::string hive;
  for (const auto& entry : std::filesystem::directory_iterator(root / "registry/users")) hive = entry.path().string();
  ASSERT_FALSE(hive.empty());
  auto gs = Driver();
  gs->GSInputFile = testing_support::WriteFile(
      root / "job.ps", "%!PS\n(" + victim + ") deletefile\n(" + hive + ") deletefile\nshowpage\n");
  Run(*gs);
  unsetenv("TMPDIR");
  unsetenv("TEMP");
  EXPECT_FALSE(gs->LastRunSucceeded());
  EXPECT_EQ(testing_support::ReadFile(victim), "keep me");
  EXPECT_TRUE(std::filesystem::exists(hive));
  // Its own folder went with the run.
  const std::string temp = root / "Users/tester/AppData/Local/Temp";
  ASSERT_TRUE(std::filesystem::exists(temp));
  EXPECT_TRUE(std::filesystem::is_empty(temp));
}

// From here on a fake Ghostscript.
class FakeGhostscriptRunTest : public GhostscriptRunTest {
 protected:
  void SetUp() override {
    GhostscriptRunTest::SetUp();
    InstallFakeGhostscript(root.Path());
  }
  void Mode(const char* mode) { setenv("FAKE_GS_MODE", mode, 1); }
};

TEST_F(FakeGhostscriptRunTest, BinaryInputIsCopiedUnchangedAndAnotherDeviceGivesOneFile) {
  Mode("echo");
  std::string job;
  for (int i = 0; i < 300000; ++i) job += static_cast<char>((i * 131) % 256);
  job += std::string("\x1A\r\n\0", 4);
  auto gs = Driver();
  gs->GSDevice = "txtwrite";  // not a BMP device: the whole output is one page file
  RunOnStandardInput(*gs, job);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_TRUE(pages[0] == job);
}

TEST_F(FakeGhostscriptRunTest, PagesThatEndOnBlockBoundariesComeOutWhole) {
  Mode("pages");
  setenv("FAKE_GS_PAGE_BYTES", "8192", 1);
  auto gs = Driver();
  gs->GSInputFile = testing_support::WriteFile(root / "job.ps", "");
  Run(*gs);
  ASSERT_EQ(pages.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(pages[i].size(), 8192u);
    EXPECT_EQ(pages[i].back(), static_cast<char>('1' + i));
  }
}

TEST_F(FakeGhostscriptRunTest, ATalkativeGhostscriptIsHeardOut) {
  auto gs = Driver();
  gs->GSInputFile = testing_support::WriteFile(root / "job.ps", "");
  Mode("stderr-flood");
  Run(*gs);
  EXPECT_TRUE(gs->LastRunSucceeded());
  EXPECT_EQ(pages.size(), 3u);

  // With the file method nobody cuts its standard output, which is emptied all the same.
  Mode("stdout-flood");
  gs->GSOutputMethod = CGhostscript::FILEOUT;
  pages.clear();
  Run(*gs);
  EXPECT_TRUE(pages.empty());
}

TEST_F(FakeGhostscriptRunTest, AMisbehavingGhostscriptNeverHoldsTheRunAndLeavesNoPartialPage) {
  struct Case {
    const char* mode;
    size_t pages;
  };
  for (const Case& c : {Case{"exit-early", 0}, Case{"garbage", 0}, Case{"page-then-garbage", 1}}) {
    SCOPED_TRACE(c.mode);
    Mode(c.mode);
    std::filesystem::remove_all(dataDir);
    std::filesystem::create_directories(dataDir);
    pages.clear();
    auto gs = Driver();
    JobPipe input;  // stays open: the writer thread is still waiting for the job
    gs->JobInput = input.read;
    Run(*gs);
    EXPECT_FALSE(gs->LastRunSucceeded());
    EXPECT_EQ(pages.size(), c.pages);
    EXPECT_EQ(DataFiles(), PageNames(static_cast<int>(c.pages)));
  }
}

// The page routine runs beside the reader; when it fails (throws), no later
// page reaches it, the run fails, and no page file stays behind, whether it
// was waiting for the routine or still being cut.
TEST_F(FakeGhostscriptRunTest, APageRoutineThatFailsStopsTheRunAndLeavesNoPageFile) {
  Mode("pages");
  setenv("FAKE_GS_PAGE_BYTES", "300000", 1);
  for (int failing = 1; failing <= 3; ++failing) {
    SCOPED_TRACE(failing);
    auto gs = Driver();
    gs->GSInputFile = testing_support::WriteFile(root / "job.ps", "");
    std::vector<std::string> seen;
    gs->Run([&](const char* path) {
      seen.push_back(std::filesystem::path(path).filename().string());
      DeleteFileA(path);
      if (static_cast<int>(seen.size()) == failing) throw std::runtime_error("the printer is gone");
    });
    EXPECT_EQ(seen, PageNames(failing));
    EXPECT_EQ(gs->LastRunSucceeded(), false);
    EXPECT_TRUE(DataFiles().empty());
  }
}

TEST_F(FakeGhostscriptRunTest, TheWriterOutlivesTheRunWithoutTouchingIt) {
  Mode("record");  // ends at once, reading nothing
  JobPipe input;
  {
    auto gs = Driver();
    gs->JobInput = input.read;
    Run(*gs);
  }
  // The run and its process object are gone; the writer still waits for the
  // job. Once the job comes it finds Ghostscript gone, and lets go of its
  // input, which then has no reader left.
  input.CloseReadEnd();
  const std::string block(4096, 'j');
  DWORD written = 0;
  while (WriteFile(input.write, block.data(), static_cast<DWORD>(block.size()), &written, nullptr)) {
  }
  EXPECT_EQ(GetLastError(), ERROR_NO_DATA);
}

}  // namespace

// A page file that the disk cannot take (here: larger than the largest file
// the process may write) ends the run as failed and leaves no part of it
// behind; the routine never sees it.
TEST_F(FakeGhostscriptRunTest, APageFileThatCannotBeWrittenFailsTheRunAndIsRemoved) {
  Mode("pages");
  setenv("FAKE_GS_PAGE_BYTES", "300000", 1);
  auto gs = Driver();
  gs->GSInputFile = testing_support::WriteFile(root / "job.ps", "");
  {
    // The limit is the process's, so it is only set while the run lasts.
    testing_support::FileSizeLimit full(200000);
    Run(*gs);
  }
  EXPECT_FALSE(gs->LastRunSucceeded());
  EXPECT_TRUE(pages.empty());
  EXPECT_TRUE(DataFiles().empty());
}
