#include "testing/open_files.h"

#include <filesystem>

namespace testing_support {

std::vector<std::string> DeletedFilesHeld(pid_t pid, const std::string& folder) {
  std::vector<std::string> deleted;
  const std::string descriptors = "/proc/" + (pid == 0 ? std::string("self") : std::to_string(pid)) + "/fd";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(descriptors, error)) {
    std::error_code unreadable;  // a descriptor closed meanwhile
    const std::string target = std::filesystem::read_symlink(entry.path(), unreadable).string();
    if (!unreadable && target.rfind(folder, 0) == 0 && target.find(" (deleted)") != std::string::npos)
      deleted.push_back(target);
  }
  return deleted;
}

}  // namespace testing_support
