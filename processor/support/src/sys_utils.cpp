/*
 * Gathers Windows helpers that work together in a few groups. Special folders are looked up
 * through shfolder.dll, loaded at run time, and per-group subfolders are then created below them.
 * Other helpers duplicate tokens, dump memory status to the log, call DestroyEnvironmentBlock
 * bound at run time, wait on and release a mutex with logging, and search for a default temporary
 * folder. Folder results travel as CHeapString, where an unset text means failure. The subfolder
 * helpers chain ShellFolder, which finds the base, with Subfolder, which builds and creates two
 * levels beneath it. Failures are logged at level 2 through LogLastError and LogMessage instead of
 * being thrown.
 */
#include "support/sys_utils.h"

#include <cstring>

#include "platform/dynlib.h"
#include "platform/errors.h"
#include "platform/file.h"
#include "platform/handle.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/sync.h"
#include "platform/system.h"
#include "support/support_log.h"

using namespace win;

namespace {

using SHGetFolderPathFn = HRESULT (*)(HWND, int, HANDLE, DWORD, LPSTR);
// Subfolder paths are joined with forward slashes.
constexpr char kSeparator = '/';

// Asks the shell-folder library for a special folder. With logFailures the
// failing step is logged at level 2.
CHeapString ShellFolder(int csidl, bool logFailures) {
  CHeapString result;
  // The process token is handed to SHGetFolderPath so the folder is resolved for this process's
  // user. If duplication fails, nullptr is passed instead, which asks for the calling user's
  // folder.
  HANDLE token = DuplicateProcessToken();
  // The library is loaded on each call and freed before returning, so no module stays loaded
  // between calls.
  HMODULE library = LoadLibraryA("shfolder.dll");
  if (library == nullptr) {
    if (logFailures) {
      LogLastError(SUPPORT_SOURCE, __LINE__, 2);
      LogMessage(2, "Could not load shfolder.dll!\r\n");
    }
  } else {
    auto getFolderPath = reinterpret_cast<SHGetFolderPathFn>(GetProcAddress(library, "SHGetFolderPathA"));
    if (getFolderPath == nullptr) {
      if (logFailures) {
        LogLastError(SUPPORT_SOURCE, __LINE__, 2);
        LogMessage(2, "SHGetFolderPath not found.\r\n");
      }
    } else {
      char path[MAX_PATH] = "";
      // SHGetFolderPath returns an HRESULT, so any negative value is a failure, and the result
      // then stays unset.
      if (getFolderPath(nullptr, csidl, token == INVALID_HANDLE_VALUE ? nullptr : token, SHGFP_TYPE_CURRENT,
                        path) < 0) {
        if (logFailures) {
          LogLastError(SUPPORT_SOURCE, __LINE__, 2);
          LogMessage(2, "SHGetFolderPath() failed!\r\n");
        }
      } else {
        result.Assign(path);
      }
    }
    FreeLibrary(library);
  }
  // The duplicated token is closed whatever the lookup gave.
  if (token != INVALID_HANDLE_VALUE) CloseHandle(token);
  return result;
}

bool EnsureFolder(const char* path) {
  // The second PathExists covers a folder that another process created between the first check and
  // CreateDirectoryA, which then fails.
  return PathExists(path, true) || CreateDirectoryA(path, nullptr) || PathExists(path, true);
}

// base + group + "/" + name + "/", creating both levels.
CHeapString Subfolder(const CHeapString& base, const char* group, const char* name) {
  CHeapString path;
  // A failed base lookup passes through as an unset string.
  if (base.GetText() == nullptr) return path;
  path.AssignString(base);
  // A separator goes between the base and the group whenever it is missing.
  if (path.GetText()[path.GetLength() - 1] != kSeparator) path.Append("/");
  // For example, base D:/data with group g and name n gives D:/data/g/ and then D:/data/g/n/.
  path.Append(group);
  path.Append("/");
  // Each level is created before the next, because CreateDirectoryA makes only one level. Any
  // failure yields an unset string rather than a partial path.
  if (!EnsureFolder(path.GetText())) return CHeapString();
  path.Append(name);
  path.Append("/");
  if (!EnsureFolder(path.GetText())) return CHeapString();
  return path;
}

}  // namespace

int GetWinNTVersion() {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
  // Only the NT platform reports a version, encoded as major*100+minor, so 6.1 gives 601. Other
  // platforms and a failed call give 0.
  if (!GetVersionExA(&info) || info.dwPlatformId != VER_PLATFORM_WIN32_NT) return 0;
  return static_cast<int>(info.dwMajorVersion * 100 + info.dwMinorVersion);
}

HANDLE DuplicateProcessToken() {
  HANDLE token = nullptr;
  // Failure is signalled by INVALID_HANDLE_VALUE, not null, which is what ShellFolder checks for.
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY, &token)) return INVALID_HANDLE_VALUE;
  HANDLE primary = nullptr;
  // The opened token is converted to a primary token and then closed, whatever the duplication
  // gave.
  BOOL ok = DuplicateTokenEx(token, MAXIMUM_ALLOWED, nullptr, SecurityImpersonation, TokenPrimary, &primary);
  CloseHandle(token);
  return ok ? primary : INVALID_HANDLE_VALUE;
}

bool PathExists(const char* path, bool directoryOnly) {
  if (path == nullptr) return false;
  DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  // With directoryOnly false, any existing file or folder counts.
  return !directoryOnly || (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// CSIDL_FLAG_CREATE makes the shell create a missing folder. The system folder is looked up
// without it and without logging failures.
CHeapString GetAppDataFolder() { return ShellFolder(CSIDL_APPDATA | CSIDL_FLAG_CREATE, true); }
CHeapString GetCommonAppDataFolder() { return ShellFolder(CSIDL_COMMON_APPDATA | CSIDL_FLAG_CREATE, true); }
CHeapString GetCommonDocumentsFolder() { return ShellFolder(CSIDL_COMMON_DOCUMENTS | CSIDL_FLAG_CREATE, true); }
CHeapString GetSystemFolder() { return ShellFolder(CSIDL_SYSTEM, false); }

CHeapString GetAppDataSubfolder(const char* group, const char* name) {
  return Subfolder(GetAppDataFolder(), group, name);
}
CHeapString GetCommonAppDataSubfolder(const char* group, const char* name) {
  return Subfolder(GetCommonAppDataFolder(), group, name);
}
CHeapString GetCommonDocumentsSubfolder(const char* group, const char* name) {
  return Subfolder(GetCommonDocumentsFolder(), group, name);
}

void DumpGlobalMemoryStatus() {
  MEMORYSTATUS status{};
  status.dwLength = sizeof status;
  GlobalMemoryStatus(&status);
  // Sizes are printed in kilobytes, right-aligned in 7 columns. The two virtual memory lines print
  // hexadecimal.
  const int width = 7;
  const char* unit = "K";
  const unsigned long divisor = 1024;
  WriteLog("[Global Memory Status]\r\n");
  WriteLog("\t%ld percent of memory is in use.\r\n", static_cast<long>(status.dwMemoryLoad));
  WriteLog("\tThere are %*ld total %sbytes of physical memory.\r\n", width, long(status.dwTotalPhys / divisor), unit);
  WriteLog("\tThere are %*ld free %sbytes of physical memory.\r\n", width, long(status.dwAvailPhys / divisor), unit);
  WriteLog("\tThere are %*ld total %sbytes of paging file.\r\n", width, long(status.dwTotalPageFile / divisor), unit);
  WriteLog("\tThere are %*ld free %sbytes of paging file.\r\n", width, long(status.dwAvailPageFile / divisor), unit);
  WriteLog("\tThere are %*lx total %sbytes of virtual memory.\r\n", width,
           static_cast<unsigned long>(status.dwTotalVirtual / divisor), unit);
  WriteLog("\tThere are %*lx free %sbytes of virtual memory.\r\n", width,
           static_cast<unsigned long>(status.dwAvailVirtual / divisor), unit);
  WriteLog("\r\n");
}

HANDLE DuplicateThreadToken() {
  HANDLE token = nullptr;
  // With OpenAsSelf TRUE, access is checked against the process. A thread that is not
  // impersonating has no token, so the result is INVALID_HANDLE_VALUE.
  if (!OpenThreadToken(GetCurrentThread(), TOKEN_DUPLICATE | TOKEN_QUERY, TRUE, &token)) return INVALID_HANDLE_VALUE;
  HANDLE primary = nullptr;
  // Unlike DuplicateProcessToken, this call requests TOKEN_ALL_ACCESS.
  BOOL ok = DuplicateTokenEx(token, TOKEN_ALL_ACCESS, nullptr, SecurityImpersonation, TokenPrimary, &primary);
  CloseHandle(token);
  return ok ? primary : INVALID_HANDLE_VALUE;
}

bool DestroyEnvironmentBlockDynamic(void* environment) {
  using DestroyEnvironmentBlockFn = BOOL (*)(LPVOID);
  // Every failing step logs the system error and a message, then returns false.
  HMODULE library = LoadLibraryA("userenv.dll");
  if (library == nullptr) {
    LogLastError(SUPPORT_SOURCE, __LINE__, 2);
    LogMessage(2, "Could not load userenv.dll!\r\n");
    return false;
  }
  bool destroyed = false;
  auto destroy = reinterpret_cast<DestroyEnvironmentBlockFn>(GetProcAddress(library, "DestroyEnvironmentBlock"));
  if (destroy == nullptr) {
    LogLastError(SUPPORT_SOURCE, __LINE__, 2);
    LogMessage(2, "DestroyEnvironmentBlock not found.\r\n");
  } else if (!destroy(environment)) {
    LogLastError(SUPPORT_SOURCE, __LINE__, 2);
    LogMessage(2, "DestroyEnvironmentBlock() failed!\r\n");
  } else {
    destroyed = true;
  }
  FreeLibrary(library);
  return destroyed;
}

bool WaitForMutex(HANDLE mutex, DWORD milliseconds) {
  if (mutex == nullptr || mutex == INVALID_HANDLE_VALUE) return false;
  // Only WAIT_FAILED returns false; WAIT_TIMEOUT and WAIT_ABANDONED both return true.
  if (WaitForSingleObject(mutex, milliseconds) == WAIT_FAILED) {
    LogLastError(SUPPORT_SOURCE, __LINE__, 2);
    LogMessage(2, "WaitForSingleObject() failed!\r\n");
    return false;
  }
  return true;
}

bool ReleaseMutexLogged(HANDLE mutex) {
  if (mutex == nullptr || mutex == INVALID_HANDLE_VALUE) return false;
  if (!ReleaseMutex(mutex)) {
    LogLastError(SUPPORT_SOURCE, __LINE__, 2);
    LogMessage(2, "ReleaseMutex() failed!\r\n");
    return false;
  }
  return true;
}

CHeapString GetDefaultUserTempFolder() {
  constexpr DWORD kLimit = 1024;
  char found[kLimit + 1] = "";
  // When the value does not fit, GetEnvironmentVariableA returns the size it needs, which is above
  // kLimit. Such a length is therefore treated like a missing variable, and the next source is
  // tried.
  DWORD length = GetEnvironmentVariableA("TEMP", found, sizeof found);
  if (length == 0 || length > kLimit) length = GetEnvironmentVariableA("TMP", found, sizeof found);
  if (length == 0 || length > kLimit) {
    found[0] = '\0';
    HKEY key = nullptr;
    // The last place searched for a TEMP value is the default user's environment in the registry.
    if (RegOpenKeyExA(HKEY_USERS, ".DEFAULT\\Environment", 0, KEY_READ, &key) == ERROR_SUCCESS) {
      DWORD type = 0, size = kLimit;
      if (RegQueryValueExA(key, "TEMP", nullptr, &type, reinterpret_cast<LPBYTE>(found), &size) != ERROR_SUCCESS ||
          (type != REG_SZ && type != REG_EXPAND_SZ))
        size = 0;
      // The registry value may lack a terminator, so one is written at the returned size, capped
      // at kLimit. A failed or wrongly typed read sets size to 0 and leaves the text empty.
      found[size < kLimit ? size : kLimit] = '\0';
      RegCloseKey(key);
    }
  }
  char folder[kLimit + 1] = "";
  if (found[0] != '\0') {
    // The value is expanded, so references such as %USERPROFILE% are resolved. The returned count
    // includes the terminator, so an expansion too large for folder is dropped.
    DWORD expanded = ExpandEnvironmentStringsA(found, folder, sizeof folder);
    if (expanded == 0 || expanded > sizeof folder) folder[0] = '\0';
  }
  if (folder[0] == '\0') {
    // When no usable temporary folder is found, the Windows directory is used.
    UINT windows = GetWindowsDirectoryA(folder, sizeof folder);
    if (windows == 0 || windows > kLimit) folder[0] = '\0';
  }
  const size_t size = std::strlen(folder);
  CHeapString result;
  // If nothing usable was found, the result stays an unset string.
  if (size >= 1 && size <= kLimit) result.Assign(folder);
  return result;
}
