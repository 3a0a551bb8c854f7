/*
 * Supports reading a machine hive through its view: whether this process must, which file a path
 * names by device and inode, and moving a finished copy over the view.
 */
#include "hive_view.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/errors.h"
#include "platform/regular_file.h"
#include "registry_error.h"

namespace platform::registry {

std::string ViewPath(const std::string& hive) { return hive + ".view"; }

bool ReadsView(const std::string& hive) {
  // Only a refusal for permission (EACCES) sends the reader to the view; a missing hive or any
  // other failure keeps it on the hive.
  if (::faccessat(AT_FDCWD, hive.c_str(), R_OK, AT_EACCESS) == 0 || errno != EACCES) return false;
  struct stat st {};
  return ::stat(ViewPath(hive).c_str(), &st) == 0;
}

FileIdentity IdentityOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return {st.st_dev, st.st_ino};
}

void PlaceView(const std::string& made, const std::string& view) {
  const int fd = OpenRegularFile(made.c_str(), O_RDONLY | O_NOFOLLOW);
  const bool placed = fd >= 0 && ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
  // Saved before close can change errno; when only the rename fails, its own errno is reported
  // instead.
  const int error = errno;
  if (fd >= 0) ::close(fd);
  if (!placed || ::rename(made.c_str(), view.c_str()) != 0) {
    const win::DWORD code = win::SetLastErrorFromErrno(placed ? errno : error);
    ::unlink(made.c_str());
    Fail(code);
  }
}

}  // namespace platform::registry
