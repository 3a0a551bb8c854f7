// The installed system driven as a user would, through `spool print`,
// `spool restart` and `spool cancel`: the fixture of the job-outcome tests
// and the stand-ins for Ghostscript that let a test act while a job runs.
#pragma once
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/handle.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "testing/machine_root_fixture.h"
#include "testing/patience.h"
#include "testing/raster.h"
#include "testing/registry_values.h"

namespace job_road {

using namespace win;
namespace fs = std::filesystem;
using testing_support::BinPath;

inline constexpr const char* kSettingsKey = "SOFTWARE\\Ulmer\\Sparlo";
inline constexpr const char* kPage =
    "%!PS\n<< /PageSize [612 792] >> setpagedevice\n"
    "0 setgray 100 100 moveto 400 0 rlineto 0 500 rlineto -400 0 rlineto closepath fill showpage\n";

// The processes of this machine root, but this test.
inline std::vector<std::string> OurProcesses() {
  std::vector<std::string> names;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
    if (entry.th32ProcessID != GetCurrentProcessId()) names.push_back(entry.szExeFile);
  CloseHandle(snapshot);
  return names;
}

class JobOutcomeTest : public testing_support::MachineRootTest {
 public:
  void SetUp() override {
    ASSERT_EQ(testing_support::RunProgram({BinPath("sparlo-install")}), 0);
    testing_support::SetRegistryNumber(HKEY_CURRENT_USER, kSettingsKey, "SavingsPercentage", 50);
    testing_support::SetRegistryNumber(HKEY_CURRENT_USER, kSettingsKey, "ShowDialog", 0);
  }

  struct Outcome {
    int status = -1;
    std::string output;  // standard output and error
    std::string job;     // the job's id, from "Job N"
  };
  Outcome Spool(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{BinPath("spool")};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const std::string out = root / ("spool" + std::to_string(++runs) + ".out");  // calls may run side by side
    Outcome o;
    o.status = testing_support::RunProgram(argv, "", out, true);
    o.output = testing_support::ReadFile(out);
    if (o.output.rfind("Job ", 0) == 0) o.job = o.output.substr(4, o.output.find('\n') - 4);
    return o;
  }
  Outcome Print(const std::string& data, const std::vector<std::string>& more = {}) {
    std::vector<std::string> arguments{"print", "-p", "Tovik Sparlo", "-d", "doc"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    arguments.push_back(testing_support::WriteFile(root / "work/doc", data));
    return Spool(arguments);
  }
  // `spool jobs` lines (each begins with the job's id; a notice on standard
  // error is none).
  std::vector<std::string> Jobs() {
    std::vector<std::string> lines;
    std::string all = Spool({"jobs"}).output;
    for (std::size_t start = 0, end; (end = all.find('\n', start)) != std::string::npos; start = end + 1)
      if (std::isdigit(static_cast<unsigned char>(all[start]))) lines.push_back(all.substr(start, end - start));
    return lines;
  }
  std::vector<fs::path> Printed() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(root / "Printers/Sparlo PDF")) files.push_back(entry.path());
    return files;
  }
  // No job, process, temporary file, page file or spool file of the machine is left.
  void ExpectNothingLeftBehind() {
    EXPECT_TRUE(Jobs().empty());
    EXPECT_TRUE(OurProcesses().empty()) << testing::PrintToString(OurProcesses());
    for (const auto& entry : fs::directory_iterator(root / "Users/tester/AppData/Local/Temp"))
      ADD_FAILURE() << "left: " << entry.path();
    for (const auto& entry : fs::directory_iterator(root / "Users/tester/AppData/Roaming/Ulmer/Sparlo"))
      EXPECT_NE(entry.path().filename().string().rfind("_qo_", 0), 0u) << entry.path();
    for (const auto& entry : fs::directory_iterator(root / "Windows/System32/spool/PRINTERS"))
      EXPECT_FALSE(entry.is_regular_file() && (entry.path().extension() == ".SPL" || entry.path().extension() == ".SHD"))
          << entry.path();
  }

  std::atomic<int> runs{0};

  void SetSetting(const char* name, const std::string& value) {
    testing_support::SetRegistryString(HKEY_CURRENT_USER, kSettingsKey, name, value);
  }
};

// A Ghostscript that tells the test on a fifo that it has started, then is
// the real one. The test holds the fifo open for reading and writing, so a
// start never blocks, whether the test waits for it or not.
class StartedGhostscript {
 public:
  explicit StartedGhostscript(const std::string& folder) : fifo_(folder + "/started") {
    fs::create_directories(folder);
    EXPECT_EQ(::mkfifo(fifo_.c_str(), 0600), 0);
    fd_ = ::open(fifo_.c_str(), O_RDWR | O_CLOEXEC);
    EXPECT_GE(fd_, 0);
    const std::string gs = folder + "/gs";
    testing_support::WriteFile(gs, "#!/bin/sh\necho started > '" + fifo_ + "'\nexec /usr/bin/gs \"$@\"\n");
    fs::permissions(gs, fs::perms::owner_all);
    testing_support::SetRegistryString(HKEY_LOCAL_MACHINE, "SOFTWARE\\GPL\\Ghostscript\\8.54", "GS_DLL", gs);
  }
  ~StartedGhostscript() {
    if (fd_ >= 0) ::close(fd_);
  }
  // Waits for the next start. The bound is a safety net only: a job that
  // never reaches Ghostscript fails the test instead of hanging it.
  bool WaitForStart() {
    pollfd wait{fd_, POLLIN, 0};
    if (::poll(&wait, 1, testing_support::kPatienceMilliseconds) != 1) return false;
    char line[64];
    return ::read(fd_, line, sizeof line) > 0;
  }

 private:
  std::string fifo_;
  int fd_ = -1;
};


// A Ghostscript that stops on a fifo until the test has done its deed, then
// goes on as the real one; runs after "pass" exists are the real one at once.
class HeldGhostscript {
 public:
  explicit HeldGhostscript(const std::string& folder) : folder_(folder) {
    fs::create_directories(folder_);
    EXPECT_EQ(::mkfifo(Path("hold").c_str(), 0600), 0);
    testing_support::WriteFile(Path("gs"), "#!/bin/sh\n"
                                           "[ -e '" + Path("pass") + "' ] && exec /usr/bin/gs \"$@\"\n"
                                           "echo $$ $PPID > '" + Path("pids") + "'\n"
                                           "read -r line < '" + Path("hold") + "'\n"
                                           "exec /usr/bin/gs \"$@\"\n");
    fs::permissions(Path("gs"), fs::perms::owner_all);
    testing_support::SetRegistryString(HKEY_LOCAL_MACHINE, "SOFTWARE\\GPL\\Ghostscript\\8.54", "GS_DLL", Path("gs"));
  }
  ~HeldGhostscript() { Release(); }

  // Waits until Ghostscript holds (true) or the job ended without it (false).
  bool Wait() {
    holder_ = ::open(Path("hold").c_str(), O_WRONLY | O_CLOEXEC);
    return fs::exists(Path("pids"));
  }
  // The job ended: a Wait() still waiting returns.
  void JobEnded() {
    if (unblocker_ < 0) unblocker_ = ::open(Path("hold").c_str(), O_RDWR | O_CLOEXEC);
  }
  pid_t Ghostscript() { return Pid(0); }
  pid_t Processor() { return Pid(1); }
  // Ghostscript goes on, and later runs are the real one.
  void Release() {
    testing_support::WriteFile(Path("pass"), "");
    for (int* fd : {&holder_, &unblocker_})
      if (*fd >= 0) ::close(*fd), *fd = -1;
  }

 private:
  std::string Path(const std::string& name) const { return folder_ + "/" + name; }
  pid_t Pid(int which) {
    const std::string pids = testing_support::ReadFile(Path("pids"));
    return static_cast<pid_t>(std::stol(which == 0 ? pids : pids.substr(pids.find(' ') + 1)));
  }
  std::string folder_;
  int holder_ = -1, unblocker_ = -1;
};

}  // namespace job_road
