#include "spooler_jobs.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/machine_root.h"
#include "platform/regular_file.h"
#include "platform/spooler.h"
#include "platform/winspool.h"
#include "shared_file.h"
#include "spooler_error.h"
#include "spooler_folders.h"
#include "spooler_running_jobs.h"

namespace platform::spooler {

using namespace win;

namespace {

constexpr std::size_t kMaxRecordBytes = 1 << 20;

// Where each user has a spool folder of their own, a user's job ids are
// (uid × kIdsPerUser) + 1 up to kIdsPerUser - 1 more: unique among all
// users' jobs without a counter others could set (for uids below
// kMostUsers; higher ones share the range of their remainder).
constexpr DWORD kIdsPerUser = 10000;
constexpr DWORD kMostUsers = 0x7FFFFFFF / kIdsPerUser;

std::string NumberedPath(const SpoolFolderOf& folder, DWORD id, const char* extension) {
  char name[32];
  std::snprintf(name, sizeof(name), "/%05u.%s", id, extension);
  return folder.path + name;
}

[[noreturn]] void FailErrno(const std::string& what) {
  int err = errno;
  DWORD code = SetLastErrorFromErrno(err);
  Fail(code, what + ": " + std::strerror(err));
}

// A file of the spool folder that cannot be opened: one that is no
// regular file (a FIFO, a folder, a link someone left there) is named as such.
[[noreturn]] void FailToOpen(const std::string& path) {
  if (errno == kNotRegularFile || errno == ELOOP) Fail(SetLastErrorFromErrno(errno), path + " is not a regular file");
  FailErrno("cannot open " + path);
}

std::optional<std::vector<BYTE>> ReadSmallFile(const std::string& path) {
  // Whatever else took a record's name (a FIFO, a device) is no record, and
  // is never waited on.
  int fd = OpenRegularFile(path.c_str(), O_RDONLY | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  std::vector<BYTE> bytes;
  BYTE buffer[4096];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof(buffer));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || bytes.size() + static_cast<std::size_t>(n) > kMaxRecordBytes) break;
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  ::close(fd);
  return bytes;
}

// Replaces a record whole: written beside it, then renamed into place. The
// spool folder may be shared by every user (sticky, as /tmp), so the new file
// is made afresh, never through a name someone else left there.
void WriteWhole(const std::string& path, const std::vector<BYTE>& bytes) {
  const std::string temporary = path + ".new";
  constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = ::open(temporary.c_str(), kFlags, 0600);
  if (fd < 0 && errno == EEXIST && ::unlink(temporary.c_str()) == 0) fd = ::open(temporary.c_str(), kFlags, 0600);
  if (fd < 0) FailErrno("cannot write " + temporary);
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      ::unlink(temporary.c_str());
      FailErrno("cannot write " + temporary);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0 || std::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    errno = error;
    FailErrno("cannot write " + path);
  }
}

// Whether the job's data is there.
bool HasData(DWORD id) {
  const SpoolFolderOf folder = FolderOfJob(id);
  AsFolderOwner owner(folder);
  struct stat st {};
  return ::stat(NumberedPath(folder, id, "SPL").c_str(), &st) == 0;
}

}  // namespace

std::string JobRecordPath(DWORD id) { return NumberedPath(FolderOfJob(id), id, "SHD"); }
std::string JobDataPath(DWORD id) { return NumberedPath(FolderOfJob(id), id, "SPL"); }

SpoolLock::SpoolLock(DWORD job, bool wait) {
  const SpoolFolderOf folder = job != 0 ? FolderOfJob(job) : OwnSpoolFolder();
  const std::string path = folder.path + "/spool.lock";
  {
    AsFolderOwner owner(folder);
    fd_ = OpenSharedFile(path, O_RDONLY, SpoolFileMode(0644));  // read access is enough for flock
  }
  if (fd_ < 0) FailToOpen(path);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kLongestWaitSeconds);
  for (auto pause = std::chrono::milliseconds(1); ::flock(fd_, LOCK_EX | LOCK_NB) != 0;
       pause = std::min(pause * 2, std::chrono::milliseconds(50))) {
    if (errno == EINTR) continue;
    const int error = errno;
    if (error == EWOULDBLOCK && wait && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(pause);
      continue;
    }
    ::close(fd_);
    fd_ = -1;
    if (error != EWOULDBLOCK) {
      errno = error;
      FailErrno("cannot lock " + path);
    }
    if (wait) Fail(ERROR_BUSY, path + " is held by another program: try again later");
    return;
  }
}

SpoolLock::~SpoolLock() {
  if (fd_ >= 0) ::close(fd_);
}

DWORD AllocateJobId() {
  const SpoolFolderOf folder = OwnSpoolFolder();
  // A user's ids in a folder of their own; otherwise every id is any
  // user's, taken from the file in place (not replaced), which every user
  // may write.
  const bool perUser = PerUserSpoolFolders();
  const DWORD base = perUser ? static_cast<DWORD>(folder.uid % kMostUsers) * kIdsPerUser : 0;
  const DWORD last = perUser ? kIdsPerUser - 1 : 0x7FFFFFFE;
  const std::string path = folder.path + "/NEXTJOB";
  const int fd = OpenSharedFile(path, O_RDWR, SpoolFileMode(0666));
  if (fd < 0) FailToOpen(path);
  char text[16] = {};
  const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
  DWORD next = 1;
  if (got > 0) {
    unsigned long v = std::strtoul(text, nullptr, 10);
    if (v > 0 && v <= last) next = static_cast<DWORD>(v);
  }
  // Skip ids whose files a crashed process may have left.
  std::error_code ignored;
  for (DWORD tried = 0; std::filesystem::exists(NumberedPath(folder, base + next, "SHD"), ignored) ||
                        std::filesystem::exists(NumberedPath(folder, base + next, "SPL"), ignored);
       ++tried) {
    if (tried == last) {
      ::close(fd);
      Fail(ERROR_PRINTQ_FULL, "the spool folder " + folder.path + " holds as many jobs as it can");
    }
    next = next == last ? 1 : next + 1;
  }
  const std::string following = std::to_string(next == last ? 1 : next + 1);
  const bool written = ::pwrite(fd, following.data(), following.size(), 0) == static_cast<ssize_t>(following.size()) &&
                       ::ftruncate(fd, static_cast<off_t>(following.size())) == 0;
  const int error = errno;
  ::close(fd);
  if (!written) {
    errno = error;
    FailErrno("cannot write " + path);
  }
  return base + next;
}

void WriteJob(const JobRecord& job) {
  const SpoolFolderOf folder = FolderOfJob(job.id);
  AsFolderOwner owner(folder);
  WriteWhole(NumberedPath(folder, job.id, "SHD"), EncodeJob(job));
}

std::optional<JobRecord> ReadJob(DWORD id) {
  const SpoolFolderOf folder = FolderOfJob(id);
  std::optional<std::vector<BYTE>> bytes;
  {
    AsFolderOwner owner(folder);
    bytes = ReadSmallFile(NumberedPath(folder, id, "SHD"));
  }
  if (!bytes) return std::nullopt;
  auto job = DecodeJob(bytes->data(), bytes->size());
  if (!job || job->id != id) return std::nullopt;
  OverlayRunningJob(*job);
  return job;
}

std::optional<JobRecord> ReadSettledJob(DWORD id) {
  auto job = ReadJob(id);
  if (!job || job->owner == 0 || OwnerAlive(job->owner)) return job;
  // Settled now, or by a later look: a look waits for nobody.
  SpoolLock lock(id, false);
  if (!lock.Held()) return job;
  job = ReadJob(id);  // as it is now
  if (!job || job->owner == 0 || OwnerAlive(job->owner)) return job;
  const bool dataComplete = (job->status & (JOB_STATUS_SPOOLING | JOB_STATUS_DELETING)) == 0 && HasData(id);
  if (!dataComplete) {
    DeleteJob(id);
    return std::nullopt;
  }
  job->status = JOB_STATUS_ERROR | (job->status & JOB_STATUS_PAUSED);
  if (job->statusText.empty()) job->statusText = "The print process ended before the job was printed.";
  job->owner = 0;
  try {
    WriteJob(*job);
  } catch (const SpoolerError&) {
    // A full disk: the record is settled the next time it is read.
  }
  return job;
}

void DeleteJob(DWORD id) {
  const SpoolFolderOf folder = FolderOfJob(id);
  AsFolderOwner owner(folder);
  ::unlink(NumberedPath(folder, id, "SPL").c_str());
  ::unlink(NumberedPath(folder, id, "SHD").c_str());
}

DWORD ThisProcess() { return static_cast<DWORD>(::getpid()); }

bool OwnerAlive(DWORD pid) {
  // A record's number that is no process id (0, or -1 as a pid: every
  // process we may signal) names no owner.
  if (static_cast<pid_t>(pid) <= 0) return false;
  if (pid == ThisProcess()) return true;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

std::vector<JobRecord> ListJobs(const std::string& printer) {
  std::vector<DWORD> ids;
  for (const SpoolFolderOf& folder : VisibleSpoolFolders()) {
    AsFolderOwner owner(folder);
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path, ec)) {
      const std::string name = entry.path().filename().string();
      const std::size_t digits = name.size() - 4;
      if (name.size() < 9 || name.size() > 14 || name.compare(digits, 4, ".SHD") != 0 ||
          name.find_first_not_of("0123456789") != digits)
        continue;
      ids.push_back(static_cast<DWORD>(std::strtoul(name.c_str(), nullptr, 10)));
    }
  }
  std::vector<JobRecord> jobs;
  for (DWORD id : ids) {
    auto job = ReadSettledJob(id);
    if (!job) continue;
    if (printer.empty() || strcasecmp(job->printer.c_str(), printer.c_str()) == 0) jobs.push_back(*job);
  }
  std::sort(jobs.begin(), jobs.end(), [](const JobRecord& a, const JobRecord& b) { return a.id < b.id; });
  return jobs;
}

void CancelJob(DWORD id) {
  SpoolLock lock(id);
  auto job = ReadJob(id);
  if (!job) Fail(ERROR_INVALID_PARAMETER, "there is no job " + std::to_string(id));
  const bool atWork = (job->status & (JOB_STATUS_SPOOLING | JOB_STATUS_PRINTING)) != 0 && OwnerAlive(job->owner);
  if (!atWork) {
    DeleteJob(id);
    return;
  }
  // The process at work stops before its next block and removes the record.
  job->status |= JOB_STATUS_DELETING;
  WriteJob(*job);
  // A cancel from elsewhere withdraws the data at once; the port's monitor
  // (in the process that prints the job) ends the job it is done with, and
  // a job it failed keeps its data for a restart.
  const bool byItsPort = (job->status & JOB_STATUS_PRINTING) && job->owner == ThisProcess();
  if (!byItsPort) {
    const SpoolFolderOf folder = FolderOfJob(id);
    AsFolderOwner owner(folder);
    ::unlink(NumberedPath(folder, id, "SPL").c_str());
  }
}

bool IsWithdrawn(DWORD id) { return !ReadJob(id) || !HasData(id); }

bool IsCancelled(DWORD id) {
  auto job = ReadJob(id);
  return !job || (job->status & JOB_STATUS_DELETING) != 0;
}

}  // namespace platform::spooler

namespace platform {

std::string SpoolFolder() { return spooler::OwnSpoolFolder().path; }

}  // namespace platform
