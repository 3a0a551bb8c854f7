/*
 * Gives the program Windows-style file, directory and find calls on top of POSIX descriptors,
 * directory streams and locks. CreateFileA opens a regular file, takes a whole-file flock for the
 * share mode and wraps the descriptor in a heap FileObject, which is the HANDLE the caller gets.
 * The other file calls reach that object through AsFile and act on its descriptor. Every failure
 * is reported through SetLastError, mostly by mapping errno. FindFirstFileA lists and sorts a
 * whole folder into a FindObject at once, FindNextFileA hands the entries out by index, and
 * FindClose releases the object through CloseHandle.
 */
#include "platform/file.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "file_object.h"
#include "platform/errors.h"
#include "platform/handle.h"
#include "platform/regular_file.h"

namespace win {

// Descriptors 0 to 2 are never closed, so a FileObject wrapping a standard stream leaves it open;
// delete-on-close unlinks by the name stored at open time, not through the descriptor.
FileObject::~FileObject() {
  if (fd >= 0 && fd > 2) ::close(fd);
  if (deleteOnClose && !path.empty()) ::unlink(path.c_str());
}

// Gives null for a pseudo handle, an invalid handle or a handle of another kind (the dynamic_cast
// fails), with ERROR_INVALID_HANDLE set, so callers can just return their failure value.
FileObject* AsFile(HANDLE h) {
  auto* file = IsRealHandle(h) ? dynamic_cast<FileObject*>(h) : nullptr;
  if (file == nullptr) SetLastError(ERROR_INVALID_HANDLE);
  return file;
}

namespace {

// Share modes between handles and processes: a handle that shares nothing
// holds an exclusive flock on its descriptor, any other a shared one. That is
// coarser than Windows (which matches each access against each share bit) but
// gives the behaviour the programs rely on: a file held without sharing
// cannot be opened a second time, and shared opens coexist.
bool TakeShareLock(int fd, DWORD shareMode) {
  // Only the read and write share bits count: shareMode 0 or FILE_SHARE_DELETE alone gives
  // LOCK_EX, while FILE_SHARE_READ gives LOCK_SH.
  int op = (shareMode & (FILE_SHARE_READ | FILE_SHARE_WRITE)) == 0 ? LOCK_EX : LOCK_SH;
  // LOCK_NB makes a conflicting lock fail at once instead of blocking the opener; an interrupted
  // call is retried.
  while (::flock(fd, op | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    return false;
  }
  return true;
}

bool SetFileTimeFromStat(const struct stat& st, FILETIME& ft) {
  // 100-ns intervals since 1601-01-01.
  const ULONGLONG epochDelta = 116444736000000000ULL;
  // Example: tv_sec 1 and tv_nsec 500 give 116444736000000000 + 10000000 + 5; the low and high
  // DWORDs then split that sum at bit 32.
  ULONGLONG t = epochDelta + ULONGLONG(st.st_mtim.tv_sec) * 10000000ULL + ULONGLONG(st.st_mtim.tv_nsec) / 100;
  ft.dwLowDateTime = static_cast<DWORD>(t);
  ft.dwHighDateTime = static_cast<DWORD>(t >> 32);
  return true;
}

// FILE_ATTRIBUTE_REPARSE_POINT when the path itself is a symbolic link.
DWORD LinkAttribute(const char* path) {
  struct stat st {};
  return ::lstat(path, &st) == 0 && S_ISLNK(st.st_mode) ? FILE_ATTRIBUTE_REPARSE_POINT : 0;
}

DWORD AttributesFromStat(const struct stat& st) {
  DWORD attributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
  // Only the owner's write bit decides read-only, and every non-folder is reported as ARCHIVE.
  if ((st.st_mode & S_IWUSR) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
  return attributes;
}

// Attributes, times (all the last write's) and size, as a find and a
// GetFileAttributesEx report them; a folder's size is 0.
template <class Facts>
void Describe(const struct stat& st, const char* path, Facts& facts) {
  // st comes from stat, which follows links, so the link bit needs its own lstat on the path.
  facts.dwFileAttributes = AttributesFromStat(st) | LinkAttribute(path);
  SetFileTimeFromStat(st, facts.ftLastWriteTime);
  // Creation and last access are not read here; both copy the last write time.
  facts.ftCreationTime = facts.ftLastAccessTime = facts.ftLastWriteTime;
  // Example: a 5 GiB file (5368709120 bytes) gives nFileSizeHigh 1 and nFileSizeLow 1073741824.
  facts.nFileSizeHigh = S_ISDIR(st.st_mode) ? 0 : static_cast<DWORD>(ULONGLONG(st.st_size) >> 32);
  facts.nFileSizeLow = S_ISDIR(st.st_mode) ? 0 : static_cast<DWORD>(st.st_size);
}

// Holds a full snapshot of one folder listing, taken by FindFirstFileA.
struct FindObject : KernelObject {
  std::vector<WIN32_FIND_DATAA> entries;
  // Index of the entry the next FindNextFileA call returns; FindFirstFileA has already used entry
  // 0 when it returns.
  size_t next = 0;
};

bool LockRange(HANDLE file, DWORD offsetLow, DWORD offsetHigh, DWORD lengthLow, DWORD lengthHigh, short type) {
  FileObject* f = AsFile(file);
  if (!f) return false;
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  // Example: offsetHigh 1 and offsetLow 0 give a start of 4294967296.
  lock.l_start = static_cast<off_t>((ULONGLONG(offsetHigh) << 32) | offsetLow);
  lock.l_len = static_cast<off_t>((ULONGLONG(lengthHigh) << 32) | lengthLow);
  if (lock.l_len == 0) {
    // A zero-length range locks nothing on Windows; fcntl would lock to EOF.
    return true;
  }
  // Open-file-description locks belong to the handle, as Windows' do, and
  // survive the closing of other descriptors of the same file.
  if (::fcntl(f->fd, F_OFD_SETLK, &lock) != 0) {
    // F_OFD_SETLK does not wait, so a range held by another handle fails at once. A failed unlock
    // is reported as ERROR_NOT_LOCKED.
    SetLastError(type == F_UNLCK ? ERROR_NOT_LOCKED : ERROR_LOCK_VIOLATION);
    return false;
  }
  return true;
}

}  // namespace

// Returns a new FileObject. The last error is ERROR_ALREADY_EXISTS when CREATE_ALWAYS or
// OPEN_ALWAYS found the file, and ERROR_SUCCESS on any other success.
HANDLE CreateFileA(LPCSTR fileName, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES, DWORD disposition,
                   DWORD flagsAndAttributes, HANDLE) {
  if (fileName == nullptr || *fileName == '\0') {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // GENERIC_ALL counts as both read and write, and FILE_APPEND_DATA counts as write: GENERIC_READ
  // | FILE_APPEND_DATA opens O_RDWR | O_APPEND.
  bool read = access & (GENERIC_READ | GENERIC_ALL);
  bool write = access & (GENERIC_WRITE | GENERIC_ALL | FILE_APPEND_DATA);
  int flags = O_CLOEXEC | (read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY);
  // Append access alone: every write lands at the end, whole, as on Windows.
  if ((access & FILE_APPEND_DATA) && !(access & (GENERIC_WRITE | GENERIC_ALL))) flags |= O_APPEND;
  // Checked by name before the open, because the flags alone cannot tell CREATE_ALWAYS and
  // OPEN_ALWAYS whether they created the file.
  bool existed = ::access(fileName, F_OK) == 0;
  switch (disposition) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    // No O_TRUNC here: it would empty a file that another handle holds exclusively before the
    // share lock is tested below.
    case CREATE_ALWAYS:
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case OPEN_EXISTING:
    case TRUNCATE_EXISTING: break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_HANDLE_VALUE;
  }
  // Only a regular file: a folder, FIFO or device that took the name is
  // refused without waiting for anything.
  int fd = platform::OpenRegularFile(fileName, flags, 0644);
  if (fd < 0) {
    if (errno == platform::kNotRegularFile) {
      SetLastError(ERROR_ACCESS_DENIED);
    } else if (errno == EEXIST) {
      SetLastError(ERROR_FILE_EXISTS);
    } else if (errno == ENOENT) {
      // Windows tells a missing folder from a missing file.
      std::string folder(fileName);
      auto slash = folder.find_last_of('/');
      // Example: for "/a/b/c.txt" with "/a/b" missing the error is ERROR_PATH_NOT_FOUND. For
      // "c.txt" or "/c.txt" there is no folder part to test, so it is ERROR_FILE_NOT_FOUND.
      bool folderMissing = slash != std::string::npos && slash > 0 && ::access(folder.substr(0, slash).c_str(), F_OK) != 0;
      SetLastError(folderMissing ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND);
    } else {
      SetLastErrorFromErrno(errno);
    }
    return INVALID_HANDLE_VALUE;
  }
  // The descriptor is closed on a conflict, so a refused open leaves no lock behind.
  if (!TakeShareLock(fd, shareMode)) {
    ::close(fd);
    SetLastError(ERROR_SHARING_VIOLATION);
    return INVALID_HANDLE_VALUE;
  }
  // Truncate only once the file is ours, never under another holder.
  if ((disposition == CREATE_ALWAYS && existed) || disposition == TRUNCATE_EXISTING) {
    if (::ftruncate(fd, 0) != 0) {
      SetLastErrorFromErrno(errno);
      ::close(fd);
      return INVALID_HANDLE_VALUE;
    }
  }
  // From here the FileObject owns the descriptor; its destructor closes it.
  auto* file = new FileObject(fd);
  file->path = fileName;
  file->deleteOnClose = flagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE;
  SetLastError((existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS)) ? ERROR_ALREADY_EXISTS
                                                                                         : ERROR_SUCCESS);
  return file;
}

// Pins a file or link by name without opening it for I/O. O_PATH gives a reference descriptor
// only, and O_NOFOLLOW holds a symbolic link itself rather than its target.
HANDLE HoldFile(LPCSTR fileName) {
  if (fileName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  const int fd = ::open(fileName, O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    SetLastErrorFromErrno(errno);
    return INVALID_HANDLE_VALUE;
  }
  auto* file = new FileObject(fd);
  file->path = fileName;
  return file;
}

// On a file it keeps reading until toRead bytes or end of file. Example: asking for 100 bytes with
// 30 left returns TRUE with *read 30.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, void*) {
  FileObject* f = AsFile(file);
  if (read) *read = 0;
  if (!f) return FALSE;
  auto* out = static_cast<char*>(buffer);
  DWORD total = 0;
  while (total < toRead) {
    ssize_t n = ::read(f->fd, out + total, toRead - total);
    if (n < 0) {
      if (errno == EINTR) continue;
      SetLastErrorFromErrno(errno);
      if (read) *read = total;
      // An error after some data has arrived still returns TRUE with the partial count, and the
      // error stays set.
      return total > 0 ? TRUE : FALSE;
    }
    if (n == 0) {
      // End of file on a pipe with nothing read means the writer is gone; on a file it is just a
      // short read.
      if (f->pipe && total == 0 && toRead > 0) {
        SetLastError(ERROR_BROKEN_PIPE);
        return FALSE;
      }
      break;
    }
    total += static_cast<DWORD>(n);
    if (f->pipe) break;  // a pipe read returns what is there, as on Windows
  }
  if (read) *read = total;
  return TRUE;
}

// Loops until every byte is written, since write may take only part of the buffer; *written always
// reports the bytes taken, even on failure.
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, void*) {
  FileObject* f = AsFile(file);
  if (written) *written = 0;
  if (!f) return FALSE;
  auto* in = static_cast<const char*>(buffer);
  DWORD total = 0;
  while (total < toWrite) {
    ssize_t n = ::write(f->fd, in + total, toWrite - total);
    if (n < 0) {
      if (errno == EINTR) continue;
      // EPIPE means the pipe's reader has gone, which Windows reports as ERROR_NO_DATA.
      if (errno == EPIPE)
        SetLastError(ERROR_NO_DATA);
      else
        SetLastErrorFromErrno(errno);
      if (written) *written = total;
      return FALSE;
    }
    total += static_cast<DWORD>(n);
  }
  if (written) *written = total;
  return TRUE;
}

BOOL FlushFileBuffers(HANDLE file) {
  FileObject* f = AsFile(file);
  if (!f) return FALSE;
  // A pipe has nothing to flush.
  if (f->pipe) return TRUE;
  // EINVAL (a descriptor that does not support syncing) counts as success.
  if (::fsync(f->fd) != 0 && errno != EINVAL) {
    SetLastErrorFromErrno(errno);
    return FALSE;
  }
  return TRUE;
}

DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method) {
  FileObject* f = AsFile(file);
  if (!f) return INVALID_SET_FILE_POINTER;
  // With distanceHigh the two halves form one signed 64-bit offset: high -1 and low 0xFFFFFFFF
  // give -1. Without it, the LONG distance is sign-extended.
  off_t offset = distanceHigh ? static_cast<off_t>((LONGLONG(*distanceHigh) << 32) | DWORD(distance)) : distance;
  // Any method other than FILE_BEGIN and FILE_CURRENT seeks from the end.
  int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : SEEK_END;
  off_t result = ::lseek(f->fd, offset, whence);
  if (result < 0) {
    // lseek fails with EINVAL when the result would fall before the start of the file.
    SetLastError(errno == EINVAL ? ERROR_NEGATIVE_SEEK : SetLastErrorFromErrno(errno));
    return INVALID_SET_FILE_POINTER;
  }
  if (distanceHigh) *distanceHigh = static_cast<LONG>(result >> 32);
  // Cleared so that a caller can tell a low half equal to INVALID_SET_FILE_POINTER from a failure.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(result);
}

BOOL SetEndOfFile(HANDLE file) {
  FileObject* f = AsFile(file);
  if (!f) return FALSE;
  off_t here = ::lseek(f->fd, 0, SEEK_CUR);
  // ftruncate at the current position shortens the file there, or extends it with zero bytes if
  // the position lies past the end.
  if (here < 0 || ::ftruncate(f->fd, here) != 0) {
    SetLastErrorFromErrno(errno);
    return FALSE;
  }
  return TRUE;
}

DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh) {
  FileObject* f = AsFile(file);
  if (!f) return INVALID_FILE_SIZE;
  struct stat st {};
  if (::fstat(f->fd, &st) != 0) {
    SetLastErrorFromErrno(errno);
    return INVALID_FILE_SIZE;
  }
  if (sizeHigh) *sizeHigh = static_cast<DWORD>(ULONGLONG(st.st_size) >> 32);
  // As in SetFilePointer, this lets a low half of 0xFFFFFFFF be told from INVALID_FILE_SIZE as a
  // failure.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(st.st_size);
}

BOOL LockFile(HANDLE file, DWORD offsetLow, DWORD offsetHigh, DWORD lengthLow, DWORD lengthHigh) {
  // Always a write lock, which excludes every other handle's lock on the range, and it never
  // waits.
  return LockRange(file, offsetLow, offsetHigh, lengthLow, lengthHigh, F_WRLCK);
}

BOOL UnlockFile(HANDLE file, DWORD offsetLow, DWORD offsetHigh, DWORD lengthLow, DWORD lengthHigh) {
  return LockRange(file, offsetLow, offsetHigh, lengthLow, lengthHigh, F_UNLCK);
}

// Only counts the queued bytes: no data is copied, *read is always 0, and there are no message
// boundaries.
BOOL PeekNamedPipe(HANDLE pipe, LPVOID, DWORD, LPDWORD read, LPDWORD available, LPDWORD leftThisMessage) {
  FileObject* f = AsFile(pipe);
  if (!f) return FALSE;
  int bytes = 0;
  if (::ioctl(f->fd, FIONREAD, &bytes) != 0) {
    SetLastErrorFromErrno(errno);
    return FALSE;
  }
  // As on Windows, an empty pipe whose writer has gone is broken.
  if (bytes == 0 && f->pipe) {
    pollfd wait{f->fd, POLLIN, 0};
    // A zero-timeout poll only inspects the pipe: POLLHUP or POLLERR on an empty pipe means no
    // writer remains.
    if (::poll(&wait, 1, 0) == 1 && (wait.revents & (POLLHUP | POLLERR))) {
      SetLastError(ERROR_BROKEN_PIPE);
      return FALSE;
    }
  }
  if (read) *read = 0;
  if (available) *available = static_cast<DWORD>(bytes);
  if (leftThisMessage) *leftThisMessage = 0;
  return TRUE;
}

DWORD GetFileAttributesA(LPCSTR fileName) {
  struct stat st {};
  // stat follows links, so this fails for a link whose target is missing as well as for a missing
  // name.
  if (fileName == nullptr || ::stat(fileName, &st) != 0) {
    // A dangling link still exists, as a reparse point.
    if (fileName && ::lstat(fileName, &st) == 0 && S_ISLNK(st.st_mode)) return FILE_ATTRIBUTE_REPARSE_POINT;
    // ENOTDIR means a part of the path that should be a folder is not one.
    SetLastError(fileName && errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND);
    return INVALID_FILE_ATTRIBUTES;
  }
  return AttributesFromStat(st) | LinkAttribute(fileName);
}

BOOL GetFileAttributesExA(LPCSTR fileName, GET_FILEEX_INFO_LEVELS level, LPVOID information) {
  // GetFileExInfoStandard is the only level supported.
  if (fileName == nullptr || information == nullptr || level != GetFileExInfoStandard) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  struct stat st {};
  if (::stat(fileName, &st) != 0) {
    SetLastError(errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  auto* data = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(information);
  *data = WIN32_FILE_ATTRIBUTE_DATA{};
  // The structure is zeroed first, so fields that Describe does not set come back as 0.
  Describe(st, fileName, *data);
  return TRUE;
}

BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES) {
  // New folders get mode 0755. ENOENT means a parent folder is missing, and a null path is
  // reported as EINVAL.
  if (path == nullptr || ::mkdir(path, 0755) != 0) {
    if (path && errno == ENOENT)
      SetLastError(ERROR_PATH_NOT_FOUND);
    else
      SetLastErrorFromErrno(path ? errno : EINVAL);
    return FALSE;
  }
  return TRUE;
}

BOOL RemoveDirectoryA(LPCSTR path) {
  if (path == nullptr || ::rmdir(path) != 0) {
    SetLastErrorFromErrno(path ? errno : EINVAL);
    return FALSE;
  }
  return TRUE;
}

BOOL DeleteFileA(LPCSTR fileName) {
  struct stat st {};
  // stat follows links, so both a folder and a link to a folder are refused here, before unlink is
  // tried.
  if (fileName && ::stat(fileName, &st) == 0 && S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (fileName == nullptr || ::unlink(fileName) != 0) {
    SetLastErrorFromErrno(fileName ? errno : EINVAL);
    return FALSE;
  }
  return TRUE;
}

BOOL MoveFileA(LPCSTR from, LPCSTR to) {
  // Unlike rename, MoveFileA must not replace an existing target, so any name that exists already
  // fails with ERROR_ALREADY_EXISTS.
  if (from == nullptr || to == nullptr || ::access(to, F_OK) == 0) {
    SetLastError(from && to ? ERROR_ALREADY_EXISTS : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (::rename(from, to) != 0) {
    SetLastErrorFromErrno(errno);
    return FALSE;
  }
  return TRUE;
}

BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags) {
  if (!(flags & MOVEFILE_REPLACE_EXISTING)) return MoveFileA(from, to);
  if (from == nullptr || to == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  struct stat st {};
  // lstat does not follow links, so a link to a folder can be replaced while a real folder cannot.
  if (::lstat(to, &st) == 0 && S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // rename replaces the target in one step.
  if (::rename(from, to) != 0) {
    SetLastErrorFromErrno(errno);
    return FALSE;
  }
  return TRUE;
}

BOOL CopyFileA(LPCSTR from, LPCSTR to, BOOL failIfExists) {
  if (from == nullptr || to == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  int in = ::open(from, O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    SetLastErrorFromErrno(errno);
    return FALSE;
  }
  // The target is opened without O_TRUNC so that the same-file test below runs before anything is
  // emptied. A new target gets mode 0644 whatever the source's mode.
  int out = ::open(to, O_WRONLY | O_CREAT | O_CLOEXEC | (failIfExists ? O_EXCL : 0), 0644);
  if (out < 0) {
    // With failIfExists, O_EXCL makes an existing target fail with ERROR_FILE_EXISTS.
    SetLastError(errno == EEXIST ? ERROR_FILE_EXISTS : SetLastErrorFromErrno(errno));
    ::close(in);
    return FALSE;
  }
  // A file copied onto itself (the same name, or another name or a link for
  // it) is refused as Windows does, and only then emptied: truncating first
  // would lose the only copy.
  struct stat source {}, target {};
  if (::fstat(in, &source) != 0 || ::fstat(out, &target) != 0 ||
      (source.st_dev == target.st_dev && source.st_ino == target.st_ino) || ::ftruncate(out, 0) != 0) {
    SetLastError(ERROR_SHARING_VIOLATION);
    ::close(in);
    ::close(out);
    return FALSE;
  }
  // Data is copied through a 64 KiB stack buffer.
  char buffer[65536];
  bool ok = true;
  for (;;) {
    ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    // Partial writes resume from the first unwritten byte until the whole chunk is out.
    for (ssize_t done = 0; done < n;) {
      ssize_t w = ::write(out, buffer + done, n - done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        ok = false;
        break;
      }
      done += w;
    }
    if (!ok) break;
  }
  if (!ok) SetLastErrorFromErrno(errno);
  ::close(in);
  // An error on closing the target also fails the copy.
  if (::close(out) != 0) ok = false;
  return ok ? TRUE : FALSE;
}

// Matches case-insensitively; '?' takes any one character and '*' takes any run of characters,
// including none.
bool MatchesWildcard(std::string_view pattern, std::string_view name) {
  // "*.*" is every name; a trailing ".*" also takes names without an extension.
  if (pattern == "*.*") return true;
  // Example: "readme.*" also tries "readme", so it matches the name "readme".
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
      MatchesWildcard(pattern.substr(0, pattern.size() - 2), name))
    return true;
  // Iterative glob with one backtrack point: linear in practice, never recursive.
  size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  // Case is folded per character with tolower, so only single-byte letters compare without regard
  // to case.
  auto same = [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  };
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || (pattern[p] != '*' && same(pattern[p], name[n])))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      // Records where the star is; it first takes nothing.
      starP = p++;
      starN = n;
    } else if (starP != std::string_view::npos) {
      // On a mismatch after a star, the star takes one more character and matching resumes. For
      // "a*b" against "axb", 'b' fails on 'x', the star takes it, and 'b' then matches 'b'.
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Any stars left over at the end match the empty rest of the name.
  return p == pattern.size();
}

HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* data) {
  if (pattern == nullptr || data == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::string full(pattern);
  auto slash = full.find_last_of('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : full.substr(0, slash);
  std::string mask = slash == std::string::npos ? full : full.substr(slash + 1);
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) {
    SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : SetLastErrorFromErrno(errno));
    return INVALID_HANDLE_VALUE;
  }
  auto* find = new FindObject;
  while (const dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    // Names too long for cFileName with its terminator are skipped. "." and ".." are listed
    // whenever the mask matches them.
    if (name.size() >= MAX_PATH || !MatchesWildcard(mask, name)) continue;
    WIN32_FIND_DATAA found{};
    struct stat st {};
    std::string path = folder + "/" + name;
    if (::stat(path.c_str(), &st) == 0) {
      Describe(st, path.c_str(), found);
    } else {
      // A name that stat cannot follow, such as a dangling link, is still listed, with only these
      // attributes.
      found.dwFileAttributes = FILE_ATTRIBUTE_NORMAL | LinkAttribute(path.c_str());
    }
    // Copies the terminator too; the length test above keeps this within MAX_PATH bytes.
    std::memcpy(found.cFileName, name.c_str(), name.size() + 1);
    find->entries.push_back(found);
  }
  ::closedir(dir);
  // Windows' file system lists a folder by name without regard to case;
  // readdir's order is the file system's own (hashed, or newest first).
  std::sort(find->entries.begin(), find->entries.end(), [](const WIN32_FIND_DATAA& a, const WIN32_FIND_DATAA& b) {
    return strcasecmp(a.cFileName, b.cFileName) < 0;
  });
  // An empty match is a failure, and the object is freed because no handle for it is returned.
  if (find->entries.empty()) {
    delete find;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  *data = find->entries[find->next++];
  // The caller owns this reference and releases it with FindClose.
  return find;
}

BOOL FindNextFileA(HANDLE find, WIN32_FIND_DATAA* data) {
  auto* f = IsRealHandle(find) ? dynamic_cast<FindObject*>(find) : nullptr;
  if (f == nullptr || data == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Entries are fixed at FindFirstFileA, so files added since are not reported.
  if (f->next >= f->entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  *data = f->entries[f->next++];
  return TRUE;
}

BOOL FindClose(HANDLE find) {
  // Refuses handles of any other kind, so only find objects are released here.
  if (!IsRealHandle(find) || dynamic_cast<FindObject*>(find) == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return CloseHandle(find);
}

}  // namespace win
