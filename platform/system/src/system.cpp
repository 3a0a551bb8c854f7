/*
 * Implements a set of Windows system calls over POSIX: standard folders, version, user and
 * computer names, temporary files, environment strings, locale defaults, process tokens, memory
 * status and clock time. Registry values are read through QueryString and QueryDword, which open a
 * key, read one value and close the key again. Folders belonging to the user come from UserFolder.
 * SHGetFolderPathA and GetTempPathA first call MakeUserFolder so that folder exists and is private
 * before any path below it is handed out. Most calls that return a path size their answer by
 * CopyOut's rule, and failures set the last error or return an HRESULT.
 */
#include "platform/system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <new>
#include <stdexcept>
#include <string>

#include "kernel_object.h"
#include "registry_names.h"
#include "user_private.h"
#include "platform/errors.h"
#include "platform/machine_root.h"
#include "platform/registry.h"
#include "platform/user_profile.h"

extern char** environ;

namespace win {
namespace {

// Copies text into a caller's buffer by Windows' rule for path functions:
// the length without terminator when it fits, else the size needed with it.
DWORD CopyOut(const std::string& text, LPSTR buffer, DWORD size) {
  // A null buffer counts as too small, so callers can ask for the size with null and 0. Example:
  // for text "ab" and size 3, it copies 3 bytes and returns 2; with size 2 it writes nothing and
  // returns 3.
  if (buffer == nullptr || text.size() + 1 > size) return static_cast<DWORD>(text.size() + 1);
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<DWORD>(text.size());
}

// The user's own folder: their profile folder where users have one, else
// the user's name, escaped as the hive names are, one folder below Users.
// Throws std::runtime_error when it cannot be had.
std::string UserFolder() {
  // A profile folder registered for the user wins. Otherwise the path is built under the machine
  // root from the user's escaped file stem.
  const std::string user = platform::ProfileUser();
  if (auto profile = platform::UserProfileFolder(user)) return *profile;
  return platform::RootPath("Users/" + platform::registry::UserFileStem(user));
}

// The user's own folder, made private on first use; ERROR_SUCCESS or why not.
DWORD MakeUserFolder() {
  // A std::runtime_error from either UserFolder or platform::MakeUserFolder is reported as
  // ERROR_ACCESS_DENIED; other exceptions pass on to the caller.
  try {
    return platform::MakeUserFolder(UserFolder(), platform::ProfileUser());
  } catch (const std::runtime_error&) {
    return ERROR_ACCESS_DENIED;
  }
}

// Only these three ids lie below the user's own folder. SHGetFolderPathA uses this test to decide
// whether that folder must be made first.
bool IsUserFolder(int csidl) {
  return csidl == CSIDL_PERSONAL || csidl == CSIDL_APPDATA || csidl == CSIDL_LOCAL_APPDATA;
}

// The folder's path; empty for a folder this machine has not.
std::string FolderOf(int csidl) {
  // Callers strip CSIDL_FLAG_CREATE before calling, since a flagged id would match no case. The
  // user cases can throw through UserFolder, while the machine-wide ones come from RootPath.
  switch (csidl) {
    case CSIDL_PERSONAL: return UserFolder() + "/Documents";
    case CSIDL_APPDATA: return UserFolder() + "/AppData/Roaming";
    case CSIDL_LOCAL_APPDATA: return UserFolder() + "/AppData/Local";
    case CSIDL_COMMON_APPDATA: return platform::RootPath("ProgramData");
    case CSIDL_WINDOWS: return platform::RootPath("Windows");
    case CSIDL_SYSTEM: return platform::RootPath("Windows/System32");
    case CSIDL_PROGRAM_FILES: return platform::RootPath("Program Files");
    case CSIDL_COMMON_DOCUMENTS: return platform::RootPath("Users/Public/Documents");
    default: return {};
  }
}

// An empty result means a missing key, a missing value, a non-string type or an empty string
// alike. One byte of the zeroed buffer is kept out of the size passed, so there is always a
// terminator. strnlen stops at the stored terminator or at the reported size, whichever comes
// first.
std::string QueryString(HKEY root, const char* path, const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  char buffer[256] = {};
  DWORD size = sizeof buffer - 1, type = 0;
  LONG rc = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return {};
  return std::string(buffer, strnlen(buffer, size));
}

// value is written only on success, so callers can load it with a default first, as GetVersionExA
// does for PlatformId.
bool QueryDword(HKEY root, const char* path, const char* name, DWORD& value) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  DWORD size = sizeof value, type = 0, v = 0;
  LONG rc = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(&v), &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS || type != REG_DWORD) return false;
  value = v;
  return true;
}

const char* const kCurrentVersionKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

// Carries no data of its own. OpenProcessToken and DuplicateTokenEx create it, and
// DuplicateTokenEx recognises a token only by a dynamic_cast to this type.
struct TokenObject : KernelObject {};

}  // namespace

// path must hold MAX_PATH bytes: the result is copied only when shorter than that, and every
// failure leaves an empty string. The window, token and flags arguments are ignored, and the
// folder is made whether or not CSIDL_FLAG_CREATE is set.
HRESULT SHGetFolderPathA(HWND, int folder, HANDLE, DWORD, LPSTR path) {
  if (path == nullptr) return E_INVALIDARG;
  std::string full;
  try {
    // A user folder needs the private user folder to exist first; failing that gives
    // E_ACCESSDENIED rather than E_FAIL.
    if (IsUserFolder(folder & ~CSIDL_FLAG_CREATE) && MakeUserFolder() != ERROR_SUCCESS) {
      path[0] = '\0';
      return E_ACCESSDENIED;
    }
    full = FolderOf(folder & ~CSIDL_FLAG_CREATE);
  } catch (...) {
    path[0] = '\0';
    return E_FAIL;
  }
  // An id FolderOf does not know gives an empty path and so E_INVALIDARG.
  if (full.empty()) {
    path[0] = '\0';
    return E_INVALIDARG;
  }
  // The standard folders exist on every installed machine: make them on first use.
  if (!platform::MakeFolders(full) || full.size() >= MAX_PATH) {
    path[0] = '\0';
    return E_FAIL;
  }
  std::memcpy(path, full.c_str(), full.size() + 1);
  return S_OK;
}

BOOL GetVersionExA(OSVERSIONINFOA* info) {
  // A larger structure passes this check, but only the base fields are filled.
  if (info == nullptr || info->dwOSVersionInfoSize < sizeof(OSVERSIONINFOA)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // Each default stands until a registry value replaces it. CurrentVersion "6.3" sets major 6 and
  // minor 3, while text that does not give two numbers leaves both defaults.
  DWORD major = 10, minor = 0, build = 19045, platformId = VER_PLATFORM_WIN32_NT;
  std::string version = QueryString(HKEY_LOCAL_MACHINE, kCurrentVersionKey, "CurrentVersion");
  unsigned a = 0, b = 0;
  if (std::sscanf(version.c_str(), "%u.%u", &a, &b) == 2) {
    major = a;
    minor = b;
  }
  std::string buildText = QueryString(HKEY_LOCAL_MACHINE, kCurrentVersionKey, "CurrentBuildNumber");
  // strtoul turns non-numeric text into 0, so a present but malformed build number gives 0, not
  // the default.
  if (!buildText.empty()) build = static_cast<DWORD>(std::strtoul(buildText.c_str(), nullptr, 10));
  QueryDword(HKEY_LOCAL_MACHINE, kCurrentVersionKey, "PlatformId", platformId);
  info->dwMajorVersion = major;
  info->dwMinorVersion = minor;
  info->dwBuildNumber = build;
  info->dwPlatformId = platformId;
  info->szCSDVersion[0] = '\0';
  return TRUE;
}

// Unlike CopyOut, size is set to the length with its terminator on both outcomes. For user "bob",
// 4 is needed and 4 is stored after the copy.
BOOL GetUserNameA(LPSTR buffer, LPDWORD size) {
  if (size == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string user = platform::CurrentUser();
  if (buffer == nullptr || user.size() + 1 > *size) {
    *size = static_cast<DWORD>(user.size() + 1);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(buffer, user.c_str(), user.size() + 1);
  *size = static_cast<DWORD>(user.size() + 1);
  return TRUE;
}

// The host name is cut at its first dot and upper-cased, so "build01.lan" becomes "BUILD01". On
// success size gets the length without terminator; for a short buffer it gets the length with it.
BOOL GetComputerNameA(LPSTR buffer, LPDWORD size) {
  if (size == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  char host[256] = {};
  // One byte of the zeroed buffer is held back so a truncated name stays terminated. On failure
  // the name "localhost" is used.
  if (::gethostname(host, sizeof host - 1) != 0) std::strcpy(host, "localhost");
  std::string name = host;
  if (auto dot = name.find('.'); dot != std::string::npos) name.resize(dot);
  for (auto& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (buffer == nullptr || name.size() + 1 > *size) {
    *size = static_cast<DWORD>(name.size() + 1);
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return FALSE;
  }
  std::memcpy(buffer, name.c_str(), name.size() + 1);
  *size = static_cast<DWORD>(name.size());
  return TRUE;
}

DWORD GetTempPathA(DWORD size, LPSTR buffer) {
  // The user folder must be made first. A failure to create Temp itself is not reported; the path
  // returned ends in a slash.
  if (const DWORD error = MakeUserFolder(); error != ERROR_SUCCESS) {
    SetLastError(error);
    return 0;
  }
  const std::string temp = UserFolder() + "/AppData/Local/Temp";
  platform::MakeFolders(temp);
  return CopyOut(temp + "/", buffer, size);
}

// Names are the folder, at most three prefix characters, the low 16 bits in upper-case hex, then
// ".tmp". Folder "/t", prefix "abcd" and unique 0x12345 give "/t/abc2345.tmp". tempFileName must
// hold MAX_PATH bytes.
UINT GetTempFileNameA(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR tempFileName) {
  if (path == nullptr || tempFileName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string folder = path;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  std::string pre = prefix ? std::string(prefix).substr(0, 3) : "";
  auto nameFor = [&](UINT n) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X", n & 0xFFFF);
    return folder + pre + hex + ".tmp";
  };
  // A nonzero unique only builds the name: no file is created or checked, and the low 16 bits are
  // returned.
  if (unique != 0) {
    std::string name = nameFor(unique);
    if (name.size() >= MAX_PATH) {
      SetLastError(ERROR_BUFFER_OVERFLOW);
      return 0;
    }
    std::memcpy(tempFileName, name.c_str(), name.size() + 1);
    return unique & 0xFFFF;
  }
  // Start from a value that differs between processes, then probe upwards.
  static std::atomic<UINT> counter{static_cast<UINT>(::getpid() * 7919u + std::time(nullptr))};
  // Each attempt takes the next counter value, so threads and later calls probe different numbers.
  // 0 is skipped because the return value 0 means failure.
  for (int attempt = 0; attempt < 65535; ++attempt) {
    UINT n = (counter++ & 0xFFFF);
    if (n == 0) continue;
    std::string name = nameFor(n);
    if (name.size() >= MAX_PATH) {
      SetLastError(ERROR_BUFFER_OVERFLOW);
      return 0;
    }
    // O_EXCL makes creation fail with EEXIST when the name is taken, and that moves on to the next
    // number. A free name is claimed by the empty file left behind.
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      std::memcpy(tempFileName, name.c_str(), name.size() + 1);
      return n;
    }
    // Any other error ends the search; a missing folder is reported as ERROR_DIRECTORY.
    if (errno != EEXIST) {
      SetLastError(errno == ENOENT ? ERROR_DIRECTORY : SetLastErrorFromErrno(errno));
      return 0;
    }
  }
  // Reached only after every one of the 65535 attempts found its name taken.
  SetLastError(ERROR_FILE_EXISTS);
  return 0;
}

// Paths have no short form here, so an existing path comes back unchanged by CopyOut's rule. A
// null or unreachable path gives ERROR_FILE_NOT_FOUND.
DWORD GetShortPathNameA(LPCSTR longPath, LPSTR shortPath, DWORD size) {
  struct stat st {};
  if (longPath == nullptr || ::stat(longPath, &st) != 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  return CopyOut(longPath, shortPath, size);
}

UINT GetWindowsDirectoryA(LPSTR buffer, UINT size) {
  char path[MAX_PATH];
  // Going through SHGetFolderPathA creates the folder on first use. A failure returns 0 and sets
  // no error here.
  if (SHGetFolderPathA(nullptr, CSIDL_WINDOWS, nullptr, 0, path) != S_OK) return 0;
  return CopyOut(path, buffer, size);
}

UINT GetSystemDirectoryA(LPSTR buffer, UINT size) {
  char path[MAX_PATH];
  if (SHGetFolderPathA(nullptr, CSIDL_SYSTEM, nullptr, 0, path) != S_OK) return 0;
  return CopyOut(path, buffer, size);
}

DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer) {
  char path[4096];
  if (::getcwd(path, sizeof path) == nullptr) {
    SetLastErrorFromErrno(errno);
    return 0;
  }
  return CopyOut(path, buffer, size);
}

DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size) {
  // A null name or an unset variable gives 0 and ERROR_ENVVAR_NOT_FOUND. A set but empty variable
  // also returns 0, after copying an empty string.
  const char* value = name ? std::getenv(name) : nullptr;
  if (value == nullptr) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  return CopyOut(value, buffer, size);
}

// Each NAME=value entry ends in a zero byte and one more zero byte ends the block, so an empty
// environment gives a single zero byte. The block comes from new[] and is released by
// FreeEnvironmentStringsA.
LPSTR GetEnvironmentStringsA() {
  std::string block;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) block.append(*entry).push_back('\0');
  block.push_back('\0');
  auto* copy = new (std::nothrow) char[block.size()];
  if (copy == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  std::memcpy(copy, block.data(), block.size());
  return copy;
}

BOOL FreeEnvironmentStringsA(LPSTR block) {
  // Only a block from GetEnvironmentStringsA may be passed here, because it is released with
  // delete[].
  delete[] block;
  return TRUE;
}

// With HOME=/h, "%HOME%/x" becomes "/h/x" and 5 is returned. A lone "%", "%%" and an unset
// "%NOPE%" are copied unchanged.
DWORD ExpandEnvironmentStringsA(LPCSTR source, LPSTR destination, DWORD size) {
  if (source == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // %NAME% is replaced when NAME is set and kept as it stands otherwise.
  std::string in = source, out;
  for (size_t i = 0; i < in.size();) {
    // After an unset name only the opening '%' is copied and the scan goes on right after it. So
    // in "%A%B%" with only B set, the result is "%A" followed by B's value.
    size_t close = in[i] == '%' ? in.find('%', i + 1) : std::string::npos;
    if (close != std::string::npos && close > i + 1) {
      std::string name = in.substr(i + 1, close - i - 1);
      if (const char* value = std::getenv(name.c_str())) {
        out += value;
        i = close + 1;
        continue;
      }
    }
    out += in[i++];
  }
  // ExpandEnvironmentStrings counts the terminator in both cases.
  DWORD needed = static_cast<DWORD>(out.size() + 1);
  // The copy happens only when it fits, and the same count is returned either way, so callers
  // compare the result with size.
  if (destination != nullptr && needed <= size) std::memcpy(destination, out.c_str(), needed);
  return needed;
}

LCID GetUserDefaultLCID() {
  // The setting is read as hex text: "00000407" gives 0x407. Empty text, zero, or text with a
  // non-hex character falls back to the default.
  std::string locale = QueryString(HKEY_CURRENT_USER, "Control Panel\\International", "Locale");
  if (!locale.empty()) {
    char* end = nullptr;
    unsigned long value = std::strtoul(locale.c_str(), &end, 16);
    if (end && *end == '\0' && value != 0 && value <= 0xFFFFFFFFul) return static_cast<LCID>(value);
  }
  return 0x0409;
}

// The language id is the low 16 bits of the user's locale.
LANGID GetUserDefaultLangID() { return static_cast<LANGID>(GetUserDefaultLCID() & 0xFFFF); }
LANGID GetSystemDefaultLangID() { return 0x0409; }

BOOL OpenProcessToken(HANDLE, DWORD, HANDLE* token) {
  if (token == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *token = new TokenObject;
  return TRUE;
}

BOOL OpenThreadToken(HANDLE, DWORD, BOOL, HANDLE* token) {
  // Threads never impersonate here: there is no thread token.
  if (token) *token = nullptr;
  SetLastError(ERROR_NO_TOKEN);
  return FALSE;
}

BOOL DuplicateTokenEx(HANDLE token, DWORD, LPSECURITY_ATTRIBUTES, SECURITY_IMPERSONATION_LEVEL, TOKEN_TYPE,
                      HANDLE* newToken) {
  // Only a real handle to a TokenObject is accepted. The copy is a fresh TokenObject, so the
  // attributes, level and type arguments change nothing.
  if (!IsRealHandle(token) || dynamic_cast<TokenObject*>(token) == nullptr || newToken == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  *newToken = new TokenObject;
  return TRUE;
}

// A constant pseudo handle with every bit set except the lowest, the same in every thread; nothing
// is allocated.
HANDLE GetCurrentThread() { return reinterpret_cast<HANDLE>(~std::uintptr_t(1)); }

void GlobalMemoryStatus(MEMORYSTATUS* status) {
  if (status == nullptr) return;
  std::memset(status, 0, sizeof *status);
  status->dwLength = sizeof *status;
  // Lines read "Key: value kB". The getline below drops the unit, and every value is multiplied by
  // 1024 to get bytes.
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  unsigned long long kb = 0;
  std::string unit;
  unsigned long long total = 0, available = 0, swapTotal = 0, swapFree = 0;
  while (meminfo >> key >> kb) {
    std::getline(meminfo, unit);
    if (key == "MemTotal:") total = kb * 1024;
    if (key == "MemAvailable:") available = kb * 1024;
    if (key == "SwapTotal:") swapTotal = kb * 1024;
    if (key == "SwapFree:") swapFree = kb * 1024;
  }
  status->dwTotalPhys = total;
  status->dwAvailPhys = available;
  // The page file counts physical memory plus swap, both in total and in what is available.
  status->dwTotalPageFile = total + swapTotal;
  status->dwAvailPageFile = available + swapFree;
  // A total of 8 GiB with 2 GiB available gives 100 - 25 = 75. Fields that are missing stay 0, and
  // without MemTotal the load is 0, so there is no division by zero.
  status->dwMemoryLoad = total ? static_cast<DWORD>(100 - (available * 100) / total) : 0;
  // A 32-bit program's user address space, as the programs were built for.
  status->dwTotalVirtual = 0x7FFE0000;
  status->dwAvailVirtual = 0x7FFE0000;
}

namespace {
// std::tm counts years from 1900 and months from 0, while SYSTEMTIME counts months from 1, so
// tm_mon 0 becomes wMonth 1. Both count the weekday from Sunday as 0.
void FillSystemTime(const std::tm& t, long millis, SYSTEMTIME* time) {
  time->wYear = static_cast<WORD>(t.tm_year + 1900);
  time->wMonth = static_cast<WORD>(t.tm_mon + 1);
  time->wDayOfWeek = static_cast<WORD>(t.tm_wday);
  time->wDay = static_cast<WORD>(t.tm_mday);
  time->wHour = static_cast<WORD>(t.tm_hour);
  time->wMinute = static_cast<WORD>(t.tm_min);
  time->wSecond = static_cast<WORD>(t.tm_sec);
  time->wMilliseconds = static_cast<WORD>(millis);
}
}  // namespace

void GetLocalTime(SYSTEMTIME* time) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm t{};
  localtime_r(&now.tv_sec, &t);
  // The nanoseconds divided by a million give 0 to 999 milliseconds; the fields are local time
  // from localtime_r.
  FillSystemTime(t, now.tv_nsec / 1000000, time);
}

void GetSystemTime(SYSTEMTIME* time) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm t{};
  gmtime_r(&now.tv_sec, &t);
  // The same clock reading as GetLocalTime, but broken down as UTC by gmtime_r.
  FillSystemTime(t, now.tv_nsec / 1000000, time);
}

}  // namespace win
