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
#include "roots_cache_folder.h"

namespace cups_road {

AuthenticatedJobs::AuthenticatedJobs(const std::string& cacheFolder)
    : folder_(OpenRootsCacheFolder(cacheFolder, kAuthenticatedJobsFolder, path_)) {}

AuthenticatedJobs::~AuthenticatedJobs() { ::close(folder_); }

void AuthenticatedJobs::Remember(const AuthenticatedJob& job) {
  if (!Recordable(job)) throw std::runtime_error("job " + std::to_string(job.id) + " cannot be recorded");
  PlaceRecord(folder_, path_, std::to_string(job.id), AuthenticatedJobText(job));
  Prune();
}

bool AuthenticatedJobs::Remembered(const AuthenticatedJob& job) const {
  const int fd = ::openat(folder_, std::to_string(job.id).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  std::optional<std::string> text;
  if (OwnFile(fd)) text = platform::ReadAtMost(fd, kMostAuthenticatedJobBytes);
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
