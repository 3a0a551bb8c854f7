/*
 * Opens a private folder inside the scheduler's cache folder and writes records into it.
 * OpenRootsCacheFolder creates the folder if needed and rejects it unless this account owns it
 * with no group or other access. PlaceRecord replaces a file there whole through a rename, and
 * OwnFile vets each opened file.
 */
#include "roots_cache_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/small_file.h"

namespace cups_road {

namespace {

std::runtime_error Failure(const std::string& what, const std::string& path) {
  return std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

}  // namespace

int OpenRootsCacheFolder(const std::string& cacheFolder, const char* name, std::string& path) {
  path = cacheFolder + "/" + name;
  if (cacheFolder.empty() || cacheFolder[0] != '/') throw std::runtime_error("the scheduler names no cache folder");
  const int cache = ::open(cacheFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (cache < 0) throw Failure("cannot open", cacheFolder);
  // mkdirat fails when the folder exists, so only a folder made just now gets its mode set; an
  // existing one is refused, not repaired.
  const bool made = ::mkdirat(cache, name, 0700) == 0;
  const int folder = ::openat(cache, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  // Built before close, so errno still holds openat's reason.
  const auto failure = Failure("cannot open", path);
  ::close(cache);
  if (folder < 0) throw failure;
  struct stat st {};
  if (made) ::fchmod(folder, 0700);  // whatever the scheduler's umask left
  if (::fstat(folder, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    ::close(folder);
    throw std::runtime_error(path + " is not a folder of " + (::geteuid() == 0 ? "root" : "this account") +
                             " alone (mode 0700)");
  }
  return folder;
}

void PlaceRecord(int folder, const std::string& path, const std::string& name, const std::string& text) {
  const std::string partial = name + ".new";
  const int fd = ::openat(folder, partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) throw Failure("cannot write", path + "/" + partial);
  const bool written = platform::WriteWhole(fd, text);
  // A reader sees either the old file or the whole new one, never a partial write; the error is
  // built before unlinkat can change errno.
  if (const bool closed = ::close(fd) == 0; !written || !closed) {
    const auto failure = Failure("cannot write", path + "/" + partial);
    ::unlinkat(folder, partial.c_str(), 0);
    throw failure;
  }
  if (::renameat(folder, partial.c_str(), folder, name.c_str()) != 0) throw Failure("cannot write", path + "/" + name);
}

bool OwnFile(int fd) {
  struct stat st {};
  // Group or others may still read; only their writing disqualifies.
  return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace cups_road
