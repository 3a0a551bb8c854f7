#include "installed_programs.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace setup {

ProgramRun RunInstalledProgram(const std::string& folder, const std::string& name,
                               const std::vector<std::string>& arguments, unsigned long* exitCode) {
  const std::string program = folder + name;
  if (!std::filesystem::exists(program)) return ProgramRun::NotInstalled;
  std::vector<std::string> line{program};
  line.insert(line.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : line) argv.push_back(word.data());
  argv.push_back(nullptr);
  // A process group of its own: whatever it starts is stopped with it.
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  // The platform ignores SIGPIPE in this process; the program starts with the defaults.
  sigset_t defaults, none;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t child = 0;
  const int error = posix_spawn(&child, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) throw std::runtime_error("cannot start " + program + ": " + std::strerror(error));

  const auto deadline = std::chrono::steady_clock::now() + kLongestProgramRun;
  int status = 0;
  for (auto pause = std::chrono::milliseconds(1);; pause = std::min(pause * 2, std::chrono::milliseconds(50))) {
    const pid_t ended = ::waitpid(child, &status, WNOHANG);
    if (ended == child) break;
    if (ended < 0 && errno != EINTR) throw std::runtime_error("cannot wait for " + program + ": " + std::strerror(errno));
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(-child, SIGKILL);
      while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
      return ProgramRun::Stopped;
    }
    std::this_thread::sleep_for(pause);
  }
  if (exitCode) *exitCode = WIFEXITED(status) ? static_cast<unsigned long>(WEXITSTATUS(status)) : 1ul;
  return ProgramRun::Ended;
}

void RegisterUpdateService(const std::string& folder) {
  unsigned long code = 0;
  const ProgramRun run = RunInstalledProgram(folder, "RumboUpdate", {"/regserver"}, &code);
  if (run == ProgramRun::Stopped || (run == ProgramRun::Ended && code != 0))
    throw std::runtime_error("the update service could not register itself");
}

void UnregisterUpdateService(const std::string& folder) { RunInstalledProgram(folder, "RumboUpdate", {"/unregserver"}); }

}  // namespace setup
