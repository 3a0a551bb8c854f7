#include "testing/machine_root_fixture.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_support {

TempMachineRoot::TempMachineRoot(const std::string& user) {
  std::string pattern = (std::filesystem::temp_directory_path() / "sparlo-root-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  setenv("SPARLO_ROOT", path_.c_str(), 1);
  setenv("SPARLO_USER", user.c_str(), 1);
  // No test sees the machine's print service: its printers come from a
  // private scheduler (cups_scheduler.h), which may be running already, or
  // from nowhere.
  if (std::getenv(kPrivatePrintServiceVariable) == nullptr) Override("CUPS_SERVER", path_ + "/no-print-service");
  // The computer's paper is Letter, whatever this one's (a test that installs
  // a queue of the print service gets the same default paper everywhere).
  Override("PAPERSIZE", "letter");
  // The desktop's launchers and log-in entries stay inside the root too.
  Override("XDG_DATA_HOME", path_ + "/home/.local/share");
  Override("XDG_CONFIG_HOME", path_ + "/home/.config");
}

TempMachineRoot::~TempMachineRoot() {
  std::error_code ec;
  if (!std::getenv("SPARLO_KEEP_ROOT")) std::filesystem::remove_all(path_, ec);
  unsetenv("SPARLO_ROOT");
  for (const auto& [name, value] : saved_)
    if (value)
      setenv(name.c_str(), value->c_str(), 1);
    else
      unsetenv(name.c_str());
}

void TempMachineRoot::Override(const char* name, const std::string& value) {
  const char* was = std::getenv(name);
  saved_.emplace_back(name, was ? std::optional<std::string>(was) : std::nullopt);
  setenv(name, value.c_str(), 1);
}

std::string BinFolder() {
  if (const char* bin = std::getenv("SPARLO_BIN"); bin && *bin) return bin;
  // Tests live in build/tests; the programs in build/bin.
  return (std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "bin").string();
}

std::string BinPath(const std::string& name) { return BinFolder() + "/" + name; }

std::string WriteFile(const std::string& path, const std::string& contents) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out << contents;
  if (!out) throw std::runtime_error("cannot write " + path);
  return path;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace testing_support
