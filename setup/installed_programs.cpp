#include "installed_programs.h"

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>

#include "platform/errors.h"
#include "platform/handle.h"
#include "platform/linux_account.h"
#include "platform/process.h"

namespace setup {

namespace {

const auto kLongestRunMs = static_cast<win::DWORD>(std::chrono::milliseconds(kLongestProgramRun).count());

// Waits for a process (not a child of ours) to end, `milliseconds` at most;
// whether it has.
bool Ended(pid_t pid, win::DWORD milliseconds) {
  win::HANDLE process = win::OpenProcess(win::SYNCHRONIZE, win::FALSE, static_cast<win::DWORD>(pid));
  if (process == nullptr) return true;  // gone already
  const bool ended = win::WaitForSingleObject(process, milliseconds) == win::WAIT_OBJECT_0;
  win::CloseHandle(process);
  return ended;
}

// Runs `name` from `folder` as `user`, in a process group of its own, and
// waits for it kLongestProgramRun at most; one still running then is stopped
// with every process it started.
void RunInstalledProgramAs(const platform::LinuxAccount& user, const std::string& folder, const std::string& name,
                           const std::vector<std::string>& arguments) {
  const std::string program = folder + name;
  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("cannot start " + program);
  if (child == 0) {
    std::string why;
    if (::setpgid(0, 0) != 0 || !platform::BecomeAccount(user, why) || ::chdir(folder.c_str()) != 0) ::_exit(127);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  if (!Ended(child, kLongestRunMs)) ::kill(-child, SIGKILL);
  while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
}

// Waits for the processes to end, kLongestProgramRun at most in all; those
// still running then.
std::vector<pid_t> WaitForAll(const std::vector<pid_t>& pids) {
  const auto longest = std::chrono::steady_clock::now() + kLongestProgramRun;
  std::vector<pid_t> running;
  for (const pid_t pid : pids) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(longest - std::chrono::steady_clock::now());
    if (!Ended(pid, static_cast<win::DWORD>(std::max<long long>(left.count(), 0)))) running.push_back(pid);
  }
  return running;
}

struct RunningProgram {
  pid_t pid = 0;
  uid_t uid = 0;
  std::string name;  // the program's file name in the folder
};

// The effective user of a process, from its status ("Uid: real effective ...").
std::optional<uid_t> UserOf(const std::string& pid) {
  std::ifstream status("/proc/" + pid + "/status");
  std::string line;
  while (std::getline(status, line)) {
    unsigned long real = 0, effective = 0;
    if (std::sscanf(line.c_str(), "Uid: %lu %lu", &real, &effective) == 2) return static_cast<uid_t>(effective);
  }
  return std::nullopt;
}

// The processes of every user whose executable is in `folder` (one this
// process may look at: its own user's, or everyone's for root). A program
// whose file was replaced or removed meanwhile still counts.
std::vector<RunningProgram> RunningFrom(const std::string& folder) {
  std::error_code error;
  std::string prefix = std::filesystem::weakly_canonical(folder, error).string();
  if (error || prefix.empty()) return {};
  if (prefix.back() != '/') prefix += '/';
  std::vector<RunningProgram> found;
  DIR* processes = ::opendir("/proc");
  if (processes == nullptr) return found;
  while (const dirent* entry = ::readdir(processes)) {
    const std::string pid = entry->d_name;
    if (pid.find_first_not_of("0123456789") != std::string::npos || std::stol(pid) == ::getpid()) continue;
    char target[PATH_MAX];
    const ssize_t n = ::readlink(("/proc/" + pid + "/exe").c_str(), target, sizeof target);
    if (n <= 0) continue;
    std::string exe(target, static_cast<std::size_t>(n));
    if (const std::string deleted = " (deleted)"; exe.ends_with(deleted)) exe.resize(exe.size() - deleted.size());
    if (exe.rfind(prefix, 0) != 0 || exe.find('/', prefix.size()) != std::string::npos) continue;
    if (const auto uid = UserOf(pid)) found.push_back({static_cast<pid_t>(std::stol(pid)), *uid, exe.substr(prefix.size())});
  }
  ::closedir(processes);
  return found;
}

}  // namespace

ProgramRun RunInstalledProgram(const std::string& folder, const std::string& name,
                               const std::vector<std::string>& arguments, unsigned long* exitCode) {
  const std::string program = folder + name;
  if (!std::filesystem::exists(program)) return ProgramRun::NotInstalled;
  std::vector<std::string> line{program};
  line.insert(line.end(), arguments.begin(), arguments.end());
  std::string commandLine = win::JoinCommandLine(line);
  win::STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  win::PROCESS_INFORMATION process{};
  // A process group of its own: whatever it starts is stopped with it.
  if (!win::CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, win::FALSE,
                           win::CREATE_NO_WINDOW | win::CREATE_NEW_PROCESS_GROUP, nullptr, folder.c_str(), &startup,
                           &process))
    throw std::runtime_error("cannot start " + program);
  const auto longest = std::chrono::duration_cast<std::chrono::milliseconds>(kLongestProgramRun).count();
  ProgramRun run = ProgramRun::Ended;
  if (win::WaitForSingleObject(process.hProcess, static_cast<win::DWORD>(longest)) == win::WAIT_TIMEOUT) {
    ::kill(-static_cast<pid_t>(process.dwProcessId), SIGKILL);
    win::WaitForSingleObject(process.hProcess, win::INFINITE);
    run = ProgramRun::Stopped;
  }
  win::DWORD code = 0;
  win::GetExitCodeProcess(process.hProcess, &code);
  if (exitCode) *exitCode = code;
  win::CloseHandle(process.hThread);
  win::CloseHandle(process.hProcess);
  return run;
}

void EndRunningPrograms(const std::string& folder) {
  constexpr const char* kConfigurationProgram = "Sparlo";
  std::set<uid_t> asked;
  std::vector<pid_t> asking;
  for (const RunningProgram& running : RunningFrom(folder)) {
    if (running.name != kConfigurationProgram) continue;
    asking.push_back(running.pid);
    if (!asked.insert(running.uid).second) continue;
    try {
      if (running.uid == ::geteuid())
        RunInstalledProgram(folder, kConfigurationProgram, {"/uninstall"});
      else if (const auto user = platform::LookUpAccount(running.uid); user && ::geteuid() == 0)
        RunInstalledProgramAs(*user, folder, kConfigurationProgram, {"/uninstall"});
    } catch (const std::runtime_error&) {
      // One that cannot start is no matter: what still runs ends below.
    }
  }
  WaitForAll(asking);
  std::vector<pid_t> still;
  for (const RunningProgram& running : RunningFrom(folder))
    if (::kill(running.pid, SIGTERM) == 0) still.push_back(running.pid);
  for (const pid_t pid : WaitForAll(still)) ::kill(pid, SIGKILL);
}

void RegisterUpdateService(const std::string& folder) {
  unsigned long code = 0;
  const ProgramRun run = RunInstalledProgram(folder, "RumboUpdate", {"/regserver"}, &code);
  if (run == ProgramRun::Stopped || (run == ProgramRun::Ended && code != 0))
    throw std::runtime_error("the update service could not register itself");
}

void UnregisterUpdateService(const std::string& folder) { RunInstalledProgram(folder, "RumboUpdate", {"/unregserver"}); }

}  // namespace setup
