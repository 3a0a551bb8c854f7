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
  if (const char* server = std::getenv("CUPS_SERVER")) savedCupsServer_ = server;
  if (std::getenv(kPrivatePrintServiceVariable) == nullptr)
    setenv("CUPS_SERVER", (path_ + "/no-print-service").c_str(), 1);
}

TempMachineRoot::~TempMachineRoot() {
  std::error_code ec;
  if (!std::getenv("SPARLO_KEEP_ROOT")) std::filesystem::remove_all(path_, ec);
  unsetenv("SPARLO_ROOT");
  if (savedCupsServer_)
    setenv("CUPS_SERVER", savedCupsServer_->c_str(), 1);
  else
    unsetenv("CUPS_SERVER");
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
