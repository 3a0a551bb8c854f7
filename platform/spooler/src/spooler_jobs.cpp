#include "spooler_jobs.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/machine_root.h"
#include "platform/spooler.h"
#include "platform/winspool.h"
#include "shared_file.h"
#include "spooler_error.h"
#include "spooler_running_jobs.h"

namespace platform::spooler {

using namespace win;

namespace {

constexpr std::size_t kMaxRecordBytes = 1 << 20;

std::string NumberedPath(DWORD id, const char* extension) {
  char name[32];
  std::snprintf(name, sizeof(name), "/%05u.%s", id, extension);
  return SpoolFolder() + name;
}

[[noreturn]] void FailErrno(const std::string& what) {
  int err = errno;
  DWORD code = SetLastErrorFromErrno(err);
  Fail(code, what + ": " + std::strerror(err));
}

std::optional<std::vector<BYTE>> ReadSmallFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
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

}  // namespace

std::string JobRecordPath(DWORD id) { return NumberedPath(id, "SHD"); }
std::string JobDataPath(DWORD id) { return NumberedPath(id, "SPL"); }

SpoolLock::SpoolLock() {
  const std::string path = SpoolFolder() + "/spool.lock";
  fd_ = OpenSharedFile(path, O_RDONLY, 0644);  // read access is enough for flock
  if (fd_ < 0) FailErrno("cannot open " + path);
  while (::flock(fd_, LOCK_EX) != 0) {
    if (errno != EINTR) {
      ::close(fd_);
      FailErrno("cannot lock " + path);
    }
  }
}

SpoolLock::~SpoolLock() { ::close(fd_); }

DWORD AllocateJobId() {
  // Kept in place (not replaced), so that any user may take the next id
  // from a file another user made.
  const std::string path = SpoolFolder() + "/NEXTJOB";
  const int fd = OpenSharedFile(path, O_RDWR, 0666);  // the next id is everyone's to take
  if (fd < 0) FailErrno("cannot open " + path);
  char text[16] = {};
  const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
  DWORD next = 1;
  if (got > 0) {
    unsigned long v = std::strtoul(text, nullptr, 10);
    if (v > 0 && v < 0x7FFFFFFF) next = static_cast<DWORD>(v);
  }
  // Skip ids whose files a crashed process may have left.
  while (std::filesystem::exists(JobRecordPath(next)) || std::filesystem::exists(JobDataPath(next))) ++next;
  const std::string following = std::to_string(next + 1);
  const bool written = ::pwrite(fd, following.data(), following.size(), 0) == static_cast<ssize_t>(following.size()) &&
                       ::ftruncate(fd, static_cast<off_t>(following.size())) == 0;
  const int error = errno;
  ::close(fd);
  if (!written) {
    errno = error;
    FailErrno("cannot write " + path);
  }
  return next;
}

void WriteJob(const JobRecord& job) { WriteWhole(JobRecordPath(job.id), EncodeJob(job)); }

std::optional<JobRecord> ReadJob(DWORD id) {
  auto bytes = ReadSmallFile(JobRecordPath(id));
  if (!bytes) return std::nullopt;
  auto job = DecodeJob(bytes->data(), bytes->size());
  if (!job || job->id != id) return std::nullopt;
  OverlayRunningJob(*job);
  return job;
}

std::optional<JobRecord> ReadSettledJob(DWORD id) {
  auto job = ReadJob(id);
  if (!job || job->owner == 0 || OwnerAlive(job->owner)) return job;
  SpoolLock lock;
  job = ReadJob(id);  // as it is now
  if (!job || job->owner == 0 || OwnerAlive(job->owner)) return job;
  struct stat st {};
  const bool dataComplete = (job->status & (JOB_STATUS_SPOOLING | JOB_STATUS_DELETING)) == 0 &&
                            ::stat(JobDataPath(id).c_str(), &st) == 0;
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
  ::unlink(JobDataPath(id).c_str());
  ::unlink(JobRecordPath(id).c_str());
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
  std::vector<JobRecord> jobs;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(SpoolFolder(), ec)) {
    const std::string name = entry.path().filename().string();
    if (name.size() != 9 || name.compare(5, 4, ".SHD") != 0) continue;
    DWORD id = static_cast<DWORD>(std::strtoul(name.c_str(), nullptr, 10));
    auto job = ReadSettledJob(id);
    if (!job) continue;
    if (printer.empty() || strcasecmp(job->printer.c_str(), printer.c_str()) == 0) jobs.push_back(*job);
  }
  std::sort(jobs.begin(), jobs.end(), [](const JobRecord& a, const JobRecord& b) { return a.id < b.id; });
  return jobs;
}

void CancelJob(DWORD id) {
  SpoolLock lock;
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
  if (!byItsPort) ::unlink(JobDataPath(id).c_str());
}

bool IsWithdrawn(DWORD id) {
  struct stat st {};
  return !ReadJob(id) || ::stat(JobDataPath(id).c_str(), &st) != 0;
}

bool IsCancelled(DWORD id) {
  auto job = ReadJob(id);
  return !job || (job->status & JOB_STATUS_DELETING) != 0;
}

}  // namespace platform::spooler

namespace platform {

std::string SpoolFolder() {
  std::string folder = RootPath("Windows/System32/spool/PRINTERS");
  MakeFolders(folder);
  return folder;
}

}  // namespace platform
