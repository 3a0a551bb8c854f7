#include "installed_programs.h"

#include <filesystem>
#include <stdexcept>

#include "platform/handle.h"
#include "platform/process.h"

namespace setup {

bool RunInstalledProgram(const std::string& folder, const std::string& name, const std::vector<std::string>& arguments,
                         unsigned long* exitCode) {
  const std::string program = folder + name;
  if (!std::filesystem::exists(program)) return false;
  std::vector<std::string> line{program};
  line.insert(line.end(), arguments.begin(), arguments.end());
  std::string commandLine = win::JoinCommandLine(line);
  win::STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  win::PROCESS_INFORMATION process{};
  if (!win::CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, win::FALSE, win::CREATE_NO_WINDOW,
                           nullptr, folder.c_str(), &startup, &process))
    throw std::runtime_error("cannot start " + program);
  win::WaitForSingleObject(process.hProcess, win::INFINITE);
  win::DWORD code = 0;
  win::GetExitCodeProcess(process.hProcess, &code);
  if (exitCode) *exitCode = code;
  win::CloseHandle(process.hThread);
  win::CloseHandle(process.hProcess);
  return true;
}

void RegisterUpdateService(const std::string& folder) {
  unsigned long code = 0;
  if (RunInstalledProgram(folder, "RumboUpdate", {"/regserver"}, &code) && code != 0)
    throw std::runtime_error("the update service could not register itself");
}

void UnregisterUpdateService(const std::string& folder) { RunInstalledProgram(folder, "RumboUpdate", {"/unregserver"}); }

}  // namespace setup
