#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "testing/raster.h"
#include "tools/kill_command_line.h"
#include "tools_test_support.h"

namespace fs = std::filesystem;

extern char** environ;

namespace {

using testing_support::BinPath;

// A started stand-in (tools_test_sleeper under some name). It lives until it
// is killed or its input is closed, which the destructor does.
class StandIn {
 public:
  explicit StandIn(const std::string& program, const std::string& childProgram = "") {
    int input[2], output[2];
    if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    if (!childProgram.empty()) {
      argv.push_back(const_cast<char*>("--child"));
      argv.push_back(const_cast<char*>(childProgram.c_str()));
    }
    argv.push_back(nullptr);
    int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    close(output[1]);
    input_ = input[1];
    if (spawned != 0) pid_ = 0;
    if (pid_ != 0 && !childProgram.empty()) childPid_ = ReadNumber(output[0]);
    close(output[0]);
    if (pid_ == 0) throw std::runtime_error("cannot start " + program);
  }
  ~StandIn() {
    Release();
    Status();
  }
  pid_t Pid() const { return pid_; }
  pid_t ChildPid() const { return childPid_; }
  // Ends the input: a stand-in still running then ends normally.
  void Release() {
    if (input_ >= 0) close(input_);
    input_ = -1;
  }
  // How it ended: "killed" (SIGKILL) or "exited <code>".
  std::string Status() {
    if (status_.empty()) status_ = WaitFor(pid_);
    return status_;
  }

  static std::string WaitFor(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return "not waited";
    if (WIFSIGNALED(status)) return WTERMSIG(status) == SIGKILL ? "killed" : "signal";
    return "exited " + std::to_string(WEXITSTATUS(status));
  }

 private:
  static pid_t ReadNumber(int fd) {
    std::string line;
    char c;
    while (read(fd, &c, 1) == 1 && c != '\n') line += c;
    return static_cast<pid_t>(std::atoi(line.c_str()));
  }

  pid_t pid_ = 0;
  pid_t childPid_ = 0;
  int input_ = -1;
  std::string status_;
};

class PelnorPSKillTest : public tools_test::ToolsTest {
 protected:
  void SetUp() override {
    ToolsTest::SetUp();
    // Orphans of the stand-ins come back to the test, which reaps them.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
  }

  // A copy of the stand-in named `name`: the process snapshot names a
  // process by its executable's file.
  std::string StandInProgram(const std::string& name) {
    std::string path = root / ("programs/" + name);
    fs::create_directories(fs::path(path).parent_path());
    if (!fs::exists(path)) fs::copy_file(BinPath("tools_test_sleeper"), path);
    return path;
  }

  int Kill(const std::vector<std::string>& arguments, std::string* output = nullptr) {
    std::vector<std::string> argv{BinPath("PelnorPSKill")};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return Run(argv, output);
  }

  // The name part of the root's random folder: unique to this test.
  std::string Unique() const { return fs::path(root.Path()).filename().string(); }
};

TEST_F(PelnorPSKillTest, LinesWithoutAnActionGetTheUsageTextAndOne) {
  const std::vector<std::vector<std::string>> lines = {{}, {"-n"}, {"0"}, {"name"}, {"-x", "name"}, {"-n", "a", "b"}};
  for (const auto& line : lines) {
    SCOPED_TRACE(testing::PrintToString(line));
    std::string output;
    EXPECT_EQ(Kill(line, &output), 1);
    EXPECT_EQ(output, "Usage: PelnorPSKill <pid> | -n <process name> | -default\r\n");
  }
  EXPECT_EQ(Log().find("kill"), std::string::npos);
}

// Only a whole number is a process id: anything else gets the usage text and
// stops nothing, whatever number it begins with.
TEST_F(PelnorPSKillTest, TextsThatMerelyBeginWithAnIdStopNothing) {
  StandIn victim(StandInProgram("victim"));
  const std::string pid = std::to_string(victim.Pid());
  for (const std::string& line : {" " + pid + "abc", pid + "abc", " " + pid, "+" + pid, pid + ".0"}) {
    std::string output;
    EXPECT_EQ(Kill({line}, &output), 1) << line;
    EXPECT_EQ(output, "Usage: PelnorPSKill <pid> | -n <process name> | -default\r\n");
  }
  victim.Release();
  EXPECT_EQ(victim.Status(), "exited 0");
}

TEST_F(PelnorPSKillTest, StopsAProcessById) {
  StandIn victim(StandInProgram("victim"));
  std::string output;
  ASSERT_EQ(Kill({std::to_string(victim.Pid())}, &output), 0);
  EXPECT_EQ(output, "");
  EXPECT_EQ(victim.Status(), "killed");
  EXPECT_NE(Log().find("Process #" + std::to_string(victim.Pid()) + " was successfully killed.\r\n"),
            std::string::npos);

  // A process id above the system's largest cannot exist: logged, still 0.
  long pidMax = 0;
  std::ifstream("/proc/sys/kernel/pid_max") >> pidMax;
  ASSERT_GT(pidMax, 0);
  const std::string absent = std::to_string(pidMax + 1);
  ASSERT_EQ(Kill({absent}), 0);
  const std::string log = Log();
  const size_t failed = log.find("Could not kill process #" + absent + ".\r\n");
  ASSERT_NE(failed, std::string::npos) << log;
  EXPECT_NE(log.rfind("Error Code ", failed), std::string::npos);  // the system's reason comes first
}

TEST_F(PelnorPSKillTest, StopsEveryProcessOfANameInSnapshotOrder) {
  const std::string name = "victim-" + Unique();
  std::vector<std::unique_ptr<StandIn>> victims;
  for (int i = 0; i < 3; ++i) victims.push_back(std::make_unique<StandIn>(StandInProgram(name)));
  StandIn bystander(StandInProgram("bystander-" + Unique()));

  std::string upper = name;
  std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
  ASSERT_EQ(Kill({"-N", upper}), 0);

  std::vector<pid_t> pids;
  for (auto& victim : victims) {
    EXPECT_EQ(victim->Status(), "killed");
    pids.push_back(victim->Pid());
  }
  bystander.Release();
  EXPECT_EQ(bystander.Status(), "exited 0");
  // The snapshot lists processes by id.
  std::sort(pids.begin(), pids.end());
  const std::string log = Log();
  size_t last = 0;
  for (pid_t pid : pids) {
    size_t at = log.find("Trying to kill process " + name + "(pid: " + std::to_string(pid) + ").\r\n");
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_GT(at, last);
    last = at;
  }
  EXPECT_EQ(log.find("bystander"), std::string::npos);
}

// "-default" reaches every processor of the machine; run where the test sees
// only its own processes: a new PID namespace (with user and mount
// namespaces for an unprivileged /proc of its own).
constexpr const char* kInNamespace = "TOOLS_TEST_IN_PID_NAMESPACE";

TEST_F(PelnorPSKillTest, DefaultStopsProcessorsThenTheGhostscriptTheyStarted) {
  if (std::getenv(kInNamespace) == nullptr) {
    const std::vector<std::string> unshare{"unshare", "--user", "--map-root-user", "--pid", "--fork", "--mount-proc"};
    std::vector<std::string> probe = unshare;
    probe.push_back("true");
    if (testing_support::RunProgram(probe) != 0) GTEST_SKIP() << "no PID namespace can be made here";
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    std::vector<std::string> rerun = unshare;
    rerun.push_back(fs::read_symlink("/proc/self/exe").string());
    rerun.push_back(std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name());
    setenv(kInNamespace, "1", 1);
    EXPECT_EQ(testing_support::RunProgram(rerun), 0);
    unsetenv(kInNamespace);
    return;
  }

  // Nothing running: nothing logged.
  ASSERT_EQ(Kill({"-default"}), 0);
  EXPECT_EQ(Log().find("kill"), std::string::npos);

  StandIn processor(StandInProgram("PelnorRun"), StandInProgram("gs"));
  ASSERT_GT(processor.ChildPid(), 0);
  StandIn otherGhostscript(StandInProgram("gs"));  // Ghostscript of some other program
  StandIn otherProgram(StandInProgram("PelnorRunner"));

  ASSERT_EQ(Kill({"-DEFAULT"}), 0);
  EXPECT_EQ(processor.Status(), "killed");
  EXPECT_EQ(StandIn::WaitFor(processor.ChildPid()), "killed");
  otherGhostscript.Release();
  otherProgram.Release();
  EXPECT_EQ(otherGhostscript.Status(), "exited 0");
  EXPECT_EQ(otherProgram.Status(), "exited 0");

  const std::string log = Log();
  const size_t processorLine = log.find("Trying to kill process PelnorRun(pid: " + std::to_string(processor.Pid()));
  const size_t ghostscriptLine = log.find("Trying to kill process gs(pid: " + std::to_string(processor.ChildPid()));
  ASSERT_NE(processorLine, std::string::npos) << log;
  ASSERT_NE(ghostscriptLine, std::string::npos) << log;
  EXPECT_LT(processorLine, ghostscriptLine);
  EXPECT_EQ(log.find("(pid: " + std::to_string(otherGhostscript.Pid()) + ")"), std::string::npos);
}

}  // namespace
