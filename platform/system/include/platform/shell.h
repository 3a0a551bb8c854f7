// ShellExecute "open", never through a shell:
// - an address (http:, https:, mailto:, file:) goes to the desktop's opener
//   as one argument, without looking for a file;
// - an executable file runs with its parameters, split by Windows' rules;
// - any other existing file or folder goes to the opener as one argument.
// The opener is xdg-open, or the program named by $SPARLO_OPENER or by the
// machine's setting HKLM\SOFTWARE\Tovik\Platform "Opener". One pair of
// enclosing double quotes around the file is dropped; nothing that begins
// with "-" ever reaches the opener, so it cannot be read as an option.
#pragma once
#include "platform/registry.h"
#include "platform/types.h"

namespace win {

constexpr int SE_ERR_FNF = 2;
constexpr int SE_ERR_PNF = 3;
constexpr int SE_ERR_ACCESSDENIED = 5;
constexpr int SE_ERR_NOASSOC = 31;

// > 32 on success; SE_ERR_FNF for a missing file, SE_ERR_NOASSOC for an
// unknown verb or when the opener cannot start. Only the verbs "open", ""
// and null (the same) are known. Parameters go only to executables.
HINSTANCE ShellExecuteA(HWND window, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, INT show);

constexpr ULONG SEE_MASK_DEFAULT = 0x00000000;
constexpr ULONG SEE_MASK_NOCLOSEPROCESS = 0x00000040;  // hProcess is handed out; the caller closes it
constexpr ULONG SEE_MASK_FLAG_NO_UI = 0x00000400;

struct SHELLEXECUTEINFOA {
  DWORD cbSize;
  ULONG fMask;
  HWND hwnd;
  LPCSTR lpVerb;
  LPCSTR lpFile;
  LPCSTR lpParameters;
  LPCSTR lpDirectory;
  INT nShow;
  HINSTANCE hInstApp;  // the ShellExecuteA result
  LPVOID lpIDList;
  LPCSTR lpClass;
  HKEY hkeyClass;
  DWORD dwHotKey;
  HANDLE hIcon;
  HANDLE hProcess;  // with SEE_MASK_NOCLOSEPROCESS: the started program (or the opener)
};

// ShellExecuteA with the started process: to start and wait, set
// SEE_MASK_NOCLOSEPROCESS, WaitForSingleObject(hProcess, INFINITE), then
// GetExitCodeProcess and CloseHandle. FALSE with the last error on failure.
BOOL ShellExecuteExA(SHELLEXECUTEINFOA* info);

// HTML Help and WinHelp. Contents (HH_DISPLAY_TOC) open an existing help file
// with the opener and answer a non-null handle when the opener started; help
// topics are not resolved, so every other command answers null. WinHelp
// files are not shown: WinHelpA answers FALSE.
constexpr UINT HH_DISPLAY_TOC = 1;
constexpr UINT HH_HELP_CONTEXT = 15;
HWND HtmlHelpA(HWND caller, LPCSTR file, UINT command, DWORD_PTR data);

constexpr UINT HELP_CONTEXT = 1;
constexpr UINT HELP_HELPONHELP = 4;
constexpr UINT HELP_FINDER = 11;
BOOL WinHelpA(HWND window, LPCSTR file, UINT command, ULONG_PTR data);

}  // namespace win
