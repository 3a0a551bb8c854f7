#include "installed_programs.h"

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>

#include "platform/errors.h"
#include "platform/handle.h"
#include "platform/process.h"

namespace setup {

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

void RegisterUpdateService(const std::string& folder) {
  unsigned long code = 0;
  const ProgramRun run = RunInstalledProgram(folder, "RumboUpdate", {"/regserver"}, &code);
  if (run == ProgramRun::Stopped || (run == ProgramRun::Ended && code != 0))
    throw std::runtime_error("the update service could not register itself");
}

void UnregisterUpdateService(const std::string& folder) { RunInstalledProgram(folder, "RumboUpdate", {"/unregserver"}); }

}  // namespace setup
