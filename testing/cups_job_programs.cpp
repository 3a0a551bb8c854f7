#include "testing/cups_job_programs.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

namespace testing_support {

std::vector<pid_t> JobProgramsOf(const std::string& socket) {
  namespace fs = std::filesystem;
  const std::string server = "CUPS_SERVER=" + socket + '\0';
  std::vector<pid_t> programs;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string exe = fs::read_symlink(entry.path() / "exe", error).filename();
    // A program the installation replaced while it ran (a repair) still runs.
    if (constexpr std::string_view kReplaced = " (deleted)"; exe.ends_with(kReplaced))
      exe.resize(exe.size() - kReplaced.size());
    if (error || (exe != "tovik-sparlo-job" && exe != "PelnorRun" && exe != "tovik-sparlo")) continue;
    std::ifstream in(entry.path() / "environ", std::ios::binary);
    const std::string environment((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (environment.rfind(server, 0) == 0 || environment.find('\0' + server) != std::string::npos)
      programs.push_back(static_cast<pid_t>(std::stol(name)));
  }
  return programs;
}

}  // namespace testing_support
