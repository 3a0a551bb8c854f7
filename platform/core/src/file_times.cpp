// File times, the executable bit and the write-back of open files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "file_object.h"
#include "platform/errors.h"
#include "platform/file.h"

namespace win {

namespace {

// 100-ns intervals from 1601-01-01 to 1970-01-01.
constexpr ULONGLONG kUnixEpochAsFileTime = 116444736000000000ULL;

// Example: 1 second and 500 ns give kUnixEpochAsFileTime + 10000005, split into low and high
// DWORDs.
FILETIME ToFileTime(std::int64_t seconds, std::int64_t nanoseconds) {
  ULONGLONG t = kUnixEpochAsFileTime + ULONGLONG(seconds) * 10000000ULL + ULONGLONG(nanoseconds) / 100;
  return {static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)};
}

// Times before 1970 come out as the epoch (Linux would take them, but no file
// of ours is that old and a zero FILETIME means "not set").
timespec ToTimespec(const FILETIME& time) {
  ULONGLONG t = (ULONGLONG(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  if (t < kUnixEpochAsFileTime) return {0, 0};
  t -= kUnixEpochAsFileTime;
  // Example: kUnixEpochAsFileTime + 15000000 gives 1 second and 500000000 ns.
  return {static_cast<time_t>(t / 10000000ULL), static_cast<long>((t % 10000000ULL) * 100)};
}

}  // namespace

BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite) {
  FileObject* f = AsFile(file);
  if (!f) return FALSE;
  struct statx st {};
  // AT_EMPTY_PATH with an empty path makes statx describe the descriptor itself.
  if (::statx(f->fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &st) != 0) {
    SetLastErrorFromErrno(errno);
    return FALSE;
  }
  const FILETIME written = ToFileTime(st.stx_mtime.tv_sec, st.stx_mtime.tv_nsec);
  if (lastWrite) *lastWrite = written;
  if (lastAccess) *lastAccess = ToFileTime(st.stx_atime.tv_sec, st.stx_atime.tv_nsec);
  // Birth time is used only when the file system reports it in stx_mask; otherwise creation falls
  // back to the last write time.
  if (creation)
    *creation = (st.stx_mask & STATX_BTIME) ? ToFileTime(st.stx_btime.tv_sec, st.stx_btime.tv_nsec) : written;
  return TRUE;
}

// The creation time cannot be set and is ignored. A null time stays UTIME_OMIT, which leaves that
// time unchanged.
BOOL SetFileTime(HANDLE file, const FILETIME*, const FILETIME* lastAccess, const FILETIME* lastWrite) {
  FileObject* f = AsFile(file);
  if (!f) return FALSE;
  timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_OMIT}};
  if (lastAccess) times[0] = ToTimespec(*lastAccess);
  if (lastWrite) times[1] = ToTimespec(*lastWrite);
  if (::futimens(f->fd, times) != 0) {
    SetLastErrorFromErrno(errno);
    return FALSE;
  }
  return TRUE;
}

bool IsFileExecutable(LPCSTR fileName) {
  struct stat st {};
  // Needs a regular file with the owner's execute bit set; stat follows links.
  return fileName && ::stat(fileName, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IXUSR);
}

BOOL SetFileExecutable(HANDLE file) {
  FileObject* f = AsFile(file);
  if (!f) return FALSE;
  struct stat st {};
  if (::fstat(f->fd, &st) != 0) {
    SetLastErrorFromErrno(errno);
    return FALSE;
  }
  // Execute for each class that may read it.
  mode_t mode = st.st_mode & 07777;
  // Example: mode 0640 becomes 0750, since only the owner and group can read.
  mode |= (mode & S_IRUSR ? S_IXUSR : 0) | (mode & S_IRGRP ? S_IXGRP : 0) | (mode & S_IROTH ? S_IXOTH : 0);
  if (::fchmod(f->fd, mode) != 0) {
    SetLastErrorFromErrno(errno);
    return FALSE;
  }
  return TRUE;
}

BOOL StartFileWriteBack(HANDLE file) {
  FileObject* f = AsFile(file);
  if (!f) return FALSE;
  // An offset and length of 0 cover the whole file. SYNC_FILE_RANGE_WRITE starts writing the dirty
  // pages back without waiting for them to finish.
  if (::sync_file_range(f->fd, 0, 0, SYNC_FILE_RANGE_WRITE) != 0) {
    SetLastErrorFromErrno(errno);
    return FALSE;
  }
  return TRUE;
}

}  // namespace win
