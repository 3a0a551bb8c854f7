// Names in an open folder, gone through and removed without ever following
// a link: what users made in a folder of the machine root never leads root
// anywhere else.
#pragma once
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace setup {

// The names in the open folder `folder` (but "." and "..").
inline std::vector<std::string> NamesIn(int folder) {
  std::vector<std::string> names;
  const int fd = ::dup(folder);
  DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
  if (dir == nullptr) {
    if (fd >= 0) ::close(fd);
    return names;
  }
  ::rewinddir(dir);
  while (const dirent* entry = ::readdir(dir))
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) names.push_back(entry->d_name);
  ::closedir(dir);
  return names;
}

// Calls `each` for every name in the folder `name` in `at`, then removes
// the folder when that left it empty. The folder is opened without
// following a link.
template <class Each>
void ForEachIn(int at, const std::string& name, const Each& each) {
  const int fd = ::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  for (const std::string& below : NamesIn(fd)) each(fd, below);
  ::close(fd);
  ::unlinkat(at, name.c_str(), AT_REMOVEDIR);
}

// Removes `name` in the folder `at` and everything below it; false (errno
// set) when something stays.
inline bool RemoveAt(int at, const std::string& name) {
  if (::unlinkat(at, name.c_str(), 0) == 0 || errno == ENOENT) return true;
  const int error = errno;
  ForEachIn(at, name, [](int fd, const std::string& below) { RemoveAt(fd, below); });
  struct stat st {};
  if (::fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return true;
  errno = S_ISDIR(st.st_mode) ? ENOTEMPTY : error;
  return false;
}

}  // namespace setup
