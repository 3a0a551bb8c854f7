#include "authenticated_jobs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/small_file.h"

namespace cups_road {

namespace {

std::runtime_error Failure(const std::string& what, const std::string& path) {
  return std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

// Root's alone: owned by root, and nobody else may write it or, for a
// folder, look into it.
bool RootsAlone(const struct stat& st, mode_t closed) { return st.st_uid == 0 && (st.st_mode & closed) == 0; }

bool WriteWhole(int fd, const std::string& text) {
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

AuthenticatedJobs::AuthenticatedJobs(const std::string& cacheFolder)
    : path_(cacheFolder + "/" + kAuthenticatedJobsFolder) {
  if (cacheFolder.empty() || cacheFolder[0] != '/') throw std::runtime_error("the scheduler names no cache folder");
  const int cache = ::open(cacheFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (cache < 0) throw Failure("cannot open", cacheFolder);
  const bool made = ::mkdirat(cache, kAuthenticatedJobsFolder, 0700) == 0;
  folder_ = ::openat(cache, kAuthenticatedJobsFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  const auto failure = Failure("cannot open", path_);
  ::close(cache);
  if (folder_ < 0) throw failure;
  struct stat st {};
  if (made) ::fchmod(folder_, 0700);  // whatever the scheduler's umask left
  if (::fstat(folder_, &st) != 0 || !RootsAlone(st, S_IRWXG | S_IRWXO)) {
    ::close(folder_);
    throw std::runtime_error(path_ + " is not a folder of root alone (mode 0700)");
  }
}

AuthenticatedJobs::~AuthenticatedJobs() { ::close(folder_); }

void AuthenticatedJobs::Remember(const AuthenticatedJob& job) {
  if (!Recordable(job)) throw std::runtime_error("job " + std::to_string(job.id) + " cannot be recorded");
  const std::string name = std::to_string(job.id), partial = name + ".new";
  const int fd = ::openat(folder_, partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) throw Failure("cannot write", path_ + "/" + partial);
  const bool written = WriteWhole(fd, AuthenticatedJobText(job));
  if (const bool closed = ::close(fd) == 0; !written || !closed) {
    const auto failure = Failure("cannot write", path_ + "/" + partial);
    ::unlinkat(folder_, partial.c_str(), 0);
    throw failure;
  }
  if (::renameat(folder_, partial.c_str(), folder_, name.c_str()) != 0)
    throw Failure("cannot write", path_ + "/" + name);
  Prune();
}

bool AuthenticatedJobs::Remembered(const AuthenticatedJob& job) const {
  const int fd = ::openat(folder_, std::to_string(job.id).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  std::optional<std::string> text;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && RootsAlone(st, S_IWGRP | S_IWOTH))
    text = platform::ReadAtMost(fd, kMostAuthenticatedJobBytes);
  ::close(fd);
  const auto recorded = text ? ParseAuthenticatedJob(*text) : std::nullopt;
  return recorded && *recorded == job;
}

// Beyond the bound, the records written longest ago go (a record half
// written by a backend that was killed, too).
void AuthenticatedJobs::Prune() {
  const int listing = ::dup(folder_);
  DIR* folder = listing >= 0 ? ::fdopendir(listing) : nullptr;
  if (folder == nullptr) {
    if (listing >= 0) ::close(listing);
    return;
  }
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(folder))
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) names.push_back(entry->d_name);
  ::closedir(folder);
  if (names.size() <= kMostAuthenticatedJobs) return;
  std::vector<std::pair<struct timespec, std::string>> written;
  for (std::string& name : names) {
    struct stat st {};
    if (::fstatat(folder_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
      written.emplace_back(st.st_mtim, std::move(name));
  }
  const auto older = [](const auto& a, const auto& b) {
    return a.first.tv_sec != b.first.tv_sec ? a.first.tv_sec < b.first.tv_sec : a.first.tv_nsec < b.first.tv_nsec;
  };
  std::sort(written.begin(), written.end(), older);
  for (std::size_t i = 0; i + kMostAuthenticatedJobs < written.size(); ++i)
    ::unlinkat(folder_, written[i].second.c_str(), 0);
}

}  // namespace cups_road
