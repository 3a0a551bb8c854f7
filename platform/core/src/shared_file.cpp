#include "shared_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/regular_file.h"

namespace platform {

int OpenSharedFile(const std::string& path, int flags, mode_t mode) {
  const int fd = OpenRegularFile(path.c_str(), flags | O_CREAT | O_NOFOLLOW, mode);
  struct stat st {};
  if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 07777) != mode)
    ::fchmod(fd, mode);
  return fd;
}

}  // namespace platform
