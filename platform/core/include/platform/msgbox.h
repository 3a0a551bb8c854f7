// Message boxes of the console programs and the port monitor. A box never
// waits without a user: it is logged (<root>/msgbox/boxes.log), written to
// standard error and answered with its default button. Tests script answers
// by putting one per line (IDOK, IDYES, IDNO, ... or a number) into
// <root>/msgbox/answers; each box takes the first line.
#pragma once
#include <cstddef>
#include <optional>
#include <string>

#include "platform/types.h"

namespace win {

constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_RETRYCANCEL = 0x5;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONHAND = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONWARNING = 0x30;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONINFORMATION = 0x40;
constexpr UINT MB_DEFBUTTON1 = 0x000;
constexpr UINT MB_DEFBUTTON2 = 0x100;
constexpr UINT MB_DEFBUTTON3 = 0x200;
constexpr UINT MB_SYSTEMMODAL = 0x1000;
constexpr UINT MB_TASKMODAL = 0x2000;
constexpr UINT MB_SETFOREGROUND = 0x10000;
constexpr UINT MB_TOPMOST = 0x40000;
constexpr UINT MB_SERVICE_NOTIFICATION = 0x200000;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

}  // namespace win

namespace platform {

// The first line of <root>/msgbox/answers (IDOK, IDYES, ... or a number from
// 1 to 7), taken out under a lock so that each box gets its own; 0 when none.
// The desktop side's unattended forms take their answers here too.
int TakeScriptedAnswer();
// The first line of the answers file as it stands (without its line end),
// taken out as TakeScriptedAnswer takes it; nullopt when there is none.
std::optional<std::string> TakeScriptedLine();
// Appends "[caption] text -> answer" to <root>/msgbox/boxes.log and writes it
// to standard error; an entered text follows the answer in double quotes.
void LogMessageBox(const char* caption, const char* text, int answer, const char* entered = nullptr);

// The message box's input form: a prompt, an edit field that starts with
// `value`, OK and Cancel. IDOK puts the text entered (at most `maxLength`
// characters of it) into `value`; IDCANCEL leaves it. It never waits without
// a user: it is logged and answered like the other boxes, from a line "IDOK"
// (the text as proposed), "IDOK <text>" (that text) or "IDCANCEL"; without a
// line, OK with the proposal.
int InputBox(win::HWND owner, const char* prompt, const char* caption, std::string& value, std::size_t maxLength);

}  // namespace platform
