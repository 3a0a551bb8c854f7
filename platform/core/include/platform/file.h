// Files with Windows' share modes and byte-range locks, FindFirstFile with
// Windows' wildcard rules, and the other file calls the console programs
// make.
#pragma once
#include <string>
#include <string_view>

#include "platform/types.h"

namespace win {

constexpr DWORD GENERIC_READ = 0x80000000;
constexpr DWORD GENERIC_WRITE = 0x40000000;
constexpr DWORD GENERIC_ALL = 0x10000000;
constexpr DWORD FILE_APPEND_DATA = 0x0004;  // alone: each write goes to the end of the file

constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;
constexpr DWORD FILE_SHARE_DELETE = 0x4;

constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x04;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD FILE_ATTRIBUTE_TEMPORARY = 0x100;
constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x400;  // a symbolic link (with the attributes of its target)
constexpr DWORD FILE_FLAG_DELETE_ON_CLOSE = 0x04000000;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFF;
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFF;

constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;

// Share modes hold between every process of the machine root: opening a file
// that another handle holds without the needed sharing fails with
// ERROR_SHARING_VIOLATION.
HANDLE CreateFileA(LPCSTR fileName, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                   DWORD flagsAndAttributes, HANDLE templateFile);
// Works on files and pipes. A read at the end of a pipe whose writer is gone
// fails with ERROR_BROKEN_PIPE; a write into a pipe whose reader is gone fails
// with ERROR_NO_DATA.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, void* overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, void* overlapped);
BOOL FlushFileBuffers(HANDLE file);
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method);
BOOL SetEndOfFile(HANDLE file);
DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh);
// Byte-range locks (fcntl), exclusive, failing at once when held elsewhere.
BOOL LockFile(HANDLE file, DWORD offsetLow, DWORD offsetHigh, DWORD lengthLow, DWORD lengthHigh);
BOOL UnlockFile(HANDLE file, DWORD offsetLow, DWORD offsetHigh, DWORD lengthLow, DWORD lengthHigh);
// Bytes waiting in a pipe (PeekNamedPipe's total); FALSE with
// ERROR_BROKEN_PIPE when none are left and the writer has gone.
BOOL PeekNamedPipe(HANDLE pipe, LPVOID buffer, DWORD size, LPDWORD read, LPDWORD available, LPDWORD leftThisMessage);

DWORD GetFileAttributesA(LPCSTR fileName);
enum GET_FILEEX_INFO_LEVELS { GetFileExInfoStandard = 0 };
struct WIN32_FILE_ATTRIBUTE_DATA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
};
// The attributes, times and size of one file or folder, without opening it.
BOOL GetFileAttributesExA(LPCSTR fileName, GET_FILEEX_INFO_LEVELS level, LPVOID information);
BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES security);
BOOL RemoveDirectoryA(LPCSTR path);
BOOL DeleteFileA(LPCSTR fileName);
BOOL MoveFileA(LPCSTR from, LPCSTR to);
BOOL CopyFileA(LPCSTR from, LPCSTR to, BOOL failIfExists);
inline constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
// With MOVEFILE_REPLACE_EXISTING an existing target is replaced in one step
// (readers see the old file or the new one, never a part); a link at the
// target is replaced itself, never followed.
BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags);

// The creation time is the file's birth time where the file system keeps one,
// else its last-write time. It cannot be set here: SetFileTime ignores it.
BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite);
BOOL SetFileTime(HANDLE file, const FILETIME* creation, const FILETIME* lastAccess, const FILETIME* lastWrite);

// Programs are files with the executable bit here (Windows has no such bit):
// whether a file has it, and giving it to an open file (for whoever may read it).
bool IsFileExecutable(LPCSTR fileName);
BOOL SetFileExecutable(HANDLE file);

// Starts writing the file's data to disk without waiting for it (no
// durability: Windows has no such call). A file about to replace another by
// rename is worth it on this thread: the rename would otherwise start that
// writing itself, on the caller's time.
BOOL StartFileWriteBack(HANDLE file);
// Holds on to the file at `fileName` (a link itself, never followed) without
// opening it for reading or writing. A file replaced or deleted while held
// gives its space back only when the handle is closed, so closing it can be
// left to another thread. INVALID_HANDLE_VALUE when there is no such file.
HANDLE HoldFile(LPCSTR fileName);

struct WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  CHAR cFileName[MAX_PATH];
  CHAR cAlternateFileName[14];
};
// "folder/pattern": lists the names in folder that match pattern by Windows'
// rules ("." and ".." included for "*" patterns, as on Windows).
HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* data);
BOOL FindNextFileA(HANDLE find, WIN32_FIND_DATAA* data);
BOOL FindClose(HANDLE find);

// Windows' wildcard rules, case-insensitive: "*" any run, "?" one character
// (or none at the end of the name), "*.*" matches every name, a trailing ".*"
// also matches a name without an extension ("_qo_????.tm_.*" matches
// "_qo_0001.tm_" and "_qo_0001.tm_.pdf").
bool MatchesWildcard(std::string_view pattern, std::string_view name);

}  // namespace win
