// Special folders, Windows version, user and computer name, temporary names,
// short paths, process tokens and memory status — all from the machine root.
#pragma once
#include <string>

#include "platform/types.h"

namespace win {

// Shell folder ids (CSIDL_*) and SHGetFolderPathA. Every folder lives below
// the machine root: the user's application data is
// <root>/Users/<user>/AppData/Roaming, the common application data
// <root>/ProgramData, the common documents <root>/Users/Public/Documents, the
// Windows folder <root>/Windows and the system folder <root>/Windows/System32.
constexpr int CSIDL_PERSONAL = 0x0005;
constexpr int CSIDL_APPDATA = 0x001A;
constexpr int CSIDL_LOCAL_APPDATA = 0x001C;
constexpr int CSIDL_COMMON_APPDATA = 0x0023;
constexpr int CSIDL_WINDOWS = 0x0024;
constexpr int CSIDL_SYSTEM = 0x0025;
constexpr int CSIDL_PROGRAM_FILES = 0x0026;
constexpr int CSIDL_COMMON_DOCUMENTS = 0x002E;
constexpr int CSIDL_FLAG_CREATE = 0x8000;
constexpr DWORD SHGFP_TYPE_CURRENT = 0;
constexpr HRESULT S_OK = 0;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);
constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005);

// The same function that "shfolder.dll" (the file libshfolder.so) exports.
HRESULT SHGetFolderPathA(HWND owner, int folder, HANDLE token, DWORD flags, LPSTR path);

struct OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
};
constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;
// The version comes from HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion
// "CurrentVersion" (REG_SZ "major.minor", default "10.0"), "CurrentBuildNumber"
// and "PlatformId" (REG_DWORD, default 2), so tests can pose as older Windows.
BOOL GetVersionExA(OSVERSIONINFOA* info);

BOOL GetUserNameA(LPSTR buffer, LPDWORD size);      // size includes the terminator
BOOL GetComputerNameA(LPSTR buffer, LPDWORD size);  // size excludes it on success
// <root>/Users/<user>/AppData/Local/Temp/ with a trailing "/".
DWORD GetTempPathA(DWORD size, LPSTR buffer);
// "<path>/<prefix up to 3 chars><hex>.tmp"; with unique 0 the file is created.
UINT GetTempFileNameA(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR tempFileName);
// A short path is the path itself.
DWORD GetShortPathNameA(LPCSTR longPath, LPSTR shortPath, DWORD size);
UINT GetWindowsDirectoryA(LPSTR buffer, UINT size);
UINT GetSystemDirectoryA(LPSTR buffer, UINT size);
DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer);
DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size);
DWORD ExpandEnvironmentStringsA(LPCSTR source, LPSTR destination, DWORD size);
// The process's environment as a block (NAME=VALUE\0...\0\0), freed with
// FreeEnvironmentStringsA.
LPSTR GetEnvironmentStringsA();
BOOL FreeEnvironmentStringsA(LPSTR block);

// The user's locale: HKCU\Control Panel\International "Locale" (eight hex
// digits, as Windows keeps it), default 0x0409 (English, United States).
LANGID GetUserDefaultLangID();
LCID GetUserDefaultLCID();
LANGID GetSystemDefaultLangID();

// Process tokens: a token stands for the current user.
constexpr DWORD TOKEN_DUPLICATE = 0x0002;
constexpr DWORD TOKEN_QUERY = 0x0008;
constexpr DWORD TOKEN_IMPERSONATE = 0x0004;
constexpr DWORD TOKEN_ALL_ACCESS = 0xF01FF;
constexpr DWORD MAXIMUM_ALLOWED = 0x02000000;
enum SECURITY_IMPERSONATION_LEVEL { SecurityAnonymous, SecurityIdentification, SecurityImpersonation, SecurityDelegation };
enum TOKEN_TYPE { TokenPrimary = 1, TokenImpersonation };
BOOL OpenProcessToken(HANDLE process, DWORD access, HANDLE* token);
BOOL OpenThreadToken(HANDLE thread, DWORD access, BOOL openAsSelf, HANDLE* token);
BOOL DuplicateTokenEx(HANDLE token, DWORD access, LPSECURITY_ATTRIBUTES attributes,
                      SECURITY_IMPERSONATION_LEVEL level, TOKEN_TYPE type, HANDLE* newToken);
HANDLE GetCurrentThread();

struct MEMORYSTATUS {
  DWORD dwLength;
  DWORD dwMemoryLoad;
  SIZE_T dwTotalPhys;
  SIZE_T dwAvailPhys;
  SIZE_T dwTotalPageFile;
  SIZE_T dwAvailPageFile;
  SIZE_T dwTotalVirtual;
  SIZE_T dwAvailVirtual;
};
void GlobalMemoryStatus(MEMORYSTATUS* status);

// Whether the current user is one of the machine's administrators: the users
// listed in HKLM\SOFTWARE\Tovik\Platform "Administrators" (REG_MULTI_SZ).
BOOL IsUserAnAdmin();

void GetLocalTime(SYSTEMTIME* time);
void GetSystemTime(SYSTEMTIME* time);

}  // namespace win

namespace platform {

// Whether the current user may administer the machine's printers and every
// user's jobs: a user the administrators' list names, or anyone while the
// machine keeps no such list (a machine root that was never set up for
// several users, used by its owner alone).
bool IsMachineAdministrator();

}  // namespace platform
