/*
 * Keeps each job's run as a file named after its id in one folder, opened at construction; the
 * file's exclusive flock is the run's life. TakeRun creates, locks and writes it with the uuid and
 * where the run renders, MarkApart rewrites that second line, and EndRun removes the file and
 * closes the lock. A later run that finds the lock held leaves a waits file, which the holder sees
 * through NextRunWaits. A run apart's end goes into an end file, which is read back only when its
 * uuid matches and goes with TakeEnd or by age.
 */
#include "renderings.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/small_file.h"
#include "roots_cache_folder.h"

namespace cups_road {

namespace {

constexpr const char* kRunSuffix = ".run";
constexpr const char* kEndSuffix = ".end";
constexpr const char* kWaitsSuffix = ".waits";
constexpr const char* kInQueue = "queue";
constexpr const char* kApart = "apart";
// The longest a run's file is.
constexpr std::size_t kMostRunBytes = 1024;
// The scheduler keeps a job's files a day by default: an end older than two
// belongs to no job it still has.
constexpr std::time_t kEndKeptSeconds = 2 * 24 * 3600;

std::string RunName(int id) { return std::to_string(id) + kRunSuffix; }
std::string EndName(int id) { return std::to_string(id) + kEndSuffix; }
std::string WaitsName(int id) { return std::to_string(id) + kWaitsSuffix; }

// The whole of a run's file: for uuid u1 in the queue, "uuid u1", then "queue", each on a line;
// TakeRun compares it byte for byte.
std::string RunText(const std::string& uuid, const char* where) { return "uuid " + uuid + "\n" + where + "\n"; }

void Rewrite(int fd, const std::string& text) {
  // Truncating before rewinding and writing leaves no tail of a longer earlier text; nothing is
  // written when either step fails.
  if (::ftruncate(fd, 0) == 0 && ::lseek(fd, 0, SEEK_SET) == 0) platform::WriteWhole(fd, text);
}

std::string ReadFrom(int fd) {
  // Any failure reads as empty, which never equals a RunText, since that always starts with "uuid
  // ".
  if (::lseek(fd, 0, SEEK_SET) != 0) return {};
  return platform::ReadAtMost(fd, kMostRunBytes).value_or("");
}

// Whether the descriptor still is the file of that name in the folder (a
// run that ended removes its file while it holds its lock).
bool StillNamed(int folder, const std::string& name, int fd) {
  struct stat named {}, opened {};
  return ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &opened) == 0 &&
         named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

}  // namespace

// path_ is declared before folder_, so it already exists when OpenRootsCacheFolder fills it; a
// throw leaves nothing to close.
Renderings::Renderings(const std::string& cacheFolder)
    : folder_(OpenRootsCacheFolder(cacheFolder, kRenderingsFolder, path_)) {}

Renderings::~Renderings() { ::close(folder_); }

Renderings::Taken Renderings::TakeRun(int id, const std::string& uuid, std::chrono::milliseconds wait, int& lock) {
  const std::string name = RunName(id);
  const auto giveUp = std::chrono::steady_clock::now() + wait;
  for (;;) {
    const int fd = ::openat(folder_, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0 || !OwnFile(fd)) {
      if (fd >= 0) ::close(fd);
      throw std::runtime_error("cannot keep the run of job " + std::to_string(id) + " in " + path_ + ": " +
                               (fd < 0 ? std::strerror(errno) : "it is not a file of this account's alone"));
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      // The lock may come just after the previous run unlinked the file; a lock on that orphan
      // guards nothing, so the name is opened again.
      if (StillNamed(folder_, name, fd)) {
        Rewrite(fd, RunText(uuid, kInQueue));
        ::unlinkat(folder_, WaitsName(id).c_str(), 0);
        lock = fd;
        return Taken::Yes;
      }
      ::close(fd);
      continue;
    }
    // flock is advisory, so the held file can still be read; only this uuid marked apart, exactly,
    // counts.
    const bool apart = ReadFrom(fd) == RunText(uuid, kApart);
    ::close(fd);
    if (apart) return Taken::Apart;
    if (std::chrono::steady_clock::now() >= giveUp) {
      ::unlinkat(folder_, WaitsName(id).c_str(), 0);
      // Giving up removes the waits mark so the holder stops seeing a next run waiting.
      return Taken::Busy;
    }
    const int waits = ::openat(folder_, WaitsName(id).c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (waits >= 0) ::close(waits);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

void Renderings::MarkApart(int lock, const std::string& uuid) { Rewrite(lock, RunText(uuid, kApart)); }

void Renderings::EndRun(int id, int lock) {
  if (lock < 0) return;
  const std::string name = RunName(id);
  // The name goes only while it is still this lock's file, so a newer run's file under that name
  // stays.
  if (StillNamed(folder_, name, lock)) ::unlinkat(folder_, name.c_str(), 0);
  ::close(lock);
}

bool Renderings::NextRunWaits(int id) const {
  struct stat st {};
  return ::fstatat(folder_, WaitsName(id).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool Renderings::Runs(int id, const std::string& uuid) const {
  const int fd = ::openat(folder_, RunName(id).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  // The shared try-lock fails with EWOULDBLOCK only while someone holds it exclusively; when it
  // succeeds, close releases it and no run is counted.
  const bool held = OwnFile(fd) && ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  const bool ours = held && ReadFrom(fd).starts_with("uuid " + uuid + "\n");
  ::close(fd);
  return ours;
}

bool Renderings::WaitForRunsToEnd(std::chrono::milliseconds wait) const {
  const auto giveUp = std::chrono::steady_clock::now() + wait;
  for (;;) {
    bool running = false;
    // A file that cannot be opened counts as no run; the folder is checked at least once, even
    // with a zero wait.
    for (const std::string& name : Names(kRunSuffix)) {
      const int fd = ::openat(folder_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) continue;
      running = running || (::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK);
      ::close(fd);
    }
    if (!running) return true;
    if (std::chrono::steady_clock::now() >= giveUp) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

void Renderings::KeepEnd(int id, const RunEnd& end) {
  if (!Recordable(end)) throw std::runtime_error("the end of job " + std::to_string(id) + " cannot be recorded");
  PlaceRecord(folder_, path_, EndName(id), RunEndText(end));
}

std::optional<RunEnd> Renderings::ReadEnd(int id, const std::string& uuid) const {
  const int fd = ::openat(folder_, EndName(id).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> text;
  if (OwnFile(fd)) text = platform::ReadAtMost(fd, kMostRunEndBytes);
  ::close(fd);
  std::optional<RunEnd> end = text ? ParseRunEnd(*text) : std::nullopt;
  if (!end || end->uuid != uuid) return std::nullopt;  // another job's, which had the id before
  return end;
}

bool Renderings::HasEnd(int id, const std::string& uuid) const { return ReadEnd(id, uuid).has_value(); }

std::optional<RunEnd> Renderings::TakeEnd(int id, const std::string& uuid) {
  std::optional<RunEnd> end = ReadEnd(id, uuid);
  // Removing after a matching read takes each end once; a mismatched one stays for PruneEnds.
  if (end) ::unlinkat(folder_, EndName(id).c_str(), 0);
  return end;
}

std::vector<std::string> Renderings::Names(const char* suffix) const {
  std::vector<std::string> names;
  // A duplicate, because closedir closes the descriptor fdopendir took, and folder_ must stay
  // open.
  const int listing = ::dup(folder_);
  DIR* folder = listing >= 0 ? ::fdopendir(listing) : nullptr;
  if (folder == nullptr) {
    if (listing >= 0) ::close(listing);
    return names;
  }
  while (const dirent* entry = ::readdir(folder))
    if (std::string_view(entry->d_name).ends_with(suffix)) names.push_back(entry->d_name);
  ::closedir(folder);
  return names;
}

void Renderings::PruneEnds() {
  // Age is by wall clock and modification time: older than 172800 seconds goes.
  const std::time_t now = std::time(nullptr);
  for (const std::string& name : Names(kEndSuffix)) {
    struct stat st {};
    if (::fstatat(folder_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && now - st.st_mtime > kEndKeptSeconds)
      ::unlinkat(folder_, name.c_str(), 0);
  }
}

}  // namespace cups_road
