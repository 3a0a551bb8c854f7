#include "install_files.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace setup {

void InstallFile(const std::string& from, const std::string& to) {
  const fs::path target(to);
  // Hidden beside its place: the same file system, so the rename is one step.
  const fs::path temporary = target.parent_path() / ("." + target.filename().string() + ".installing");
  std::error_code error;
  fs::remove(temporary, error);
  if (!fs::copy_file(from, temporary, fs::copy_options::overwrite_existing, error) ||
      (fs::rename(temporary, target, error), error)) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    throw std::runtime_error("cannot install " + to + ": " + error.message());
  }
}

}  // namespace setup
