#include "kept_document.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/small_file.h"

namespace cups_road {

namespace {

// A file without a name in `folder`: made without one where the file system
// can, else named and removed at once.
int NamelessFile(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
  std::string name = folder + "/tovik-sparlo-document-XXXXXX";
  const int named = ::mkostemp(name.data(), O_CLOEXEC);
  if (named >= 0) ::unlink(name.c_str());
  return named;
}

}  // namespace

int KeepDocument(int in, const std::string& folder, std::string& why) {
  const int fd = NamelessFile(folder);
  if (fd < 0) {
    why = "cannot keep the document in " + folder + ": " + std::strerror(errno);
    return -1;
  }
  std::vector<char> block(256 * 1024);
  for (;;) {
    const ssize_t n = ::read(in, block.data(), block.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = std::string("cannot read the document: ") + std::strerror(errno);
      ::close(fd);
      return -1;
    }
    if (n == 0) break;
    if (!platform::WriteWhole(fd, {block.data(), static_cast<std::size_t>(n)})) {
      why = "cannot keep the document in " + folder + ": " + std::strerror(errno);
      ::close(fd);
      return -1;
    }
  }
  if (::lseek(fd, 0, SEEK_SET) != 0) {
    why = std::string("cannot read the kept document: ") + std::strerror(errno);
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace cups_road
