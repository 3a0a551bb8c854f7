// ShellExecute "open": hands a file or folder to the desktop's opener
// (xdg-open, or the program named by $SPARLO_OPENER or by the machine's
// setting HKLM\SOFTWARE\Tovik\Platform "Opener"), with the path as one
// argument and never through a shell.
#pragma once
#include "platform/types.h"

namespace win {

constexpr int SE_ERR_FNF = 2;
constexpr int SE_ERR_PNF = 3;
constexpr int SE_ERR_ACCESSDENIED = 5;
constexpr int SE_ERR_NOASSOC = 31;

// > 32 on success; SE_ERR_FNF for a missing file, SE_ERR_NOASSOC when there
// is no opener. Only the verbs "open" and null (the same) are known.
HINSTANCE ShellExecuteA(HWND window, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, INT show);

}  // namespace win
