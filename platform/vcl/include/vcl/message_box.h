// The system message box of the desktop side, and the unattended rule: on the
// offscreen platform no box or modal form waits for a person; each is logged
// to <root>/msgbox/boxes.log and answered from <root>/msgbox/answers, else
// with its default answer.
#pragma once
#include <string>

namespace vcl {

// MessageBoxA's button sets and icons (MB_OK = 0, MB_YESNO = 4, MB_ICONERROR = 0x10, ...).
inline constexpr unsigned MessageBoxError = 0x10;
inline constexpr unsigned MessageBoxWarning = 0x30;

// The box's answer: IDOK, IDCANCEL, IDYES, IDNO, ...
int MessageBox(const std::string& text, const std::string& caption, unsigned flags);

// True on the offscreen platform unless someone drives the forms (a test or
// the UI script driver says so).
bool Unattended();
void SetAttended(bool attended);

// An unattended modal form's answer: the scripted one or defaultAnswer, logged.
int UnattendedAnswer(const std::string& caption, const std::string& formClass, int defaultAnswer);

}  // namespace vcl
