#include "statistics_side_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/database_side_files.h"
#include "platform/machine_root.h"

namespace cups_road {

namespace {

// An open folder that closes itself.
class Folder {
 public:
  explicit Folder(int fd) : fd_(fd) {}
  ~Folder() {
    if (fd_ >= 0) ::close(fd_);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  int Fd() const { return fd_; }
  // Moves down into `name` when it is a folder of root's, never through a
  // link; false (and no longer open) otherwise.
  bool Enter(const std::string& name) {
    const int below = ::openat(fd_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ::close(fd_);
    fd_ = below;
    return RootsOwn();
  }
  bool RootsOwn() const {
    struct stat st {};
    return fd_ >= 0 && ::fstat(fd_, &st) == 0 && st.st_uid == 0;
  }
  // Whether nobody but its owner makes names in it.
  bool OwnersAlone() const {
    struct stat st {};
    return ::fstat(fd_, &st) == 0 && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
  }
  // Whether `name` here is a regular file of root's.
  bool HasRootsFile(const char* name) const {
    struct stat st {};
    return ::fstatat(fd_, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) && st.st_uid == 0;
  }

 private:
  int fd_;
};

}  // namespace

void KeepStatisticsSideFiles(const std::string& root, const std::function<void(const std::string&)>& warn) {
  if (::geteuid() != 0) return;  // only root makes root's files
  Folder folder(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.RootsOwn() || !folder.HasRootsFile(platform::kForEveryUserMark)) return;
  for (std::string_view rest = kStatisticsFolder; !rest.empty();) {
    const std::size_t slash = rest.find('/');
    if (!folder.Enter(std::string(rest.substr(0, slash)))) return;
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
  }
  if (!folder.OwnersAlone() || !folder.HasRootsFile(kStatisticsDatabase)) return;
  const std::string database = root + "/" + kStatisticsFolder + "/" + kStatisticsDatabase;
  for (const char* suffix : platform::kLogAndIndexSuffixes) {
    const std::string path = database + suffix;
    std::string found;
    switch (platform::PlaceSideFile(folder.Fd(), kStatisticsDatabase, suffix, found)) {
      case platform::SideFile::Made:
      case platform::SideFile::Present: break;
      // No apostrophes: the print service's log escapes them.
      case platform::SideFile::Replaced:
        warn(path + " was not a file of this installation: " + found +
             ". It has been removed (not followed) and made again as a file of the installation");
        break;
      case platform::SideFile::Failed:
        warn("cannot make " + path + ": " + std::strerror(errno) + (found.empty() ? "" : " (" + found + ")") +
             "; every booking waits until it is made (sparlo-install --system " + root + ")");
        break;
    }
  }
}

}  // namespace cups_road
