/*
 * Appends one line of text to a log file, creating the file when needed. The line can be prefixed
 * with the current date and time and a tab. Every failure is swallowed, so logging never throws to
 * the caller.
 */
#include "framework7/product/tarvo_log.h"

#include "delphi/date_time.h"
#include "framework7/rtl/platform_rtl.h"
#include "platform/file.h"
#include "platform/handle.h"

namespace fw7 {

void CTarvoLog::Write(const std::string& fileName, const std::string& text, bool withTime) {
  if (fileName.empty()) return;
  try {
    // With time, text "x" becomes the formatted current time, a tab and "x"; the line break is
    // added in either case.
    std::string line = withTime ? FormatDateTime("mm/dd/yy hh:mm:ss", Now()) + "\t" + text : text;
    line += "\r\n";
    // Append-only access writes every buffer at the end of the file as it is then.
    win::HANDLE file = win::CreateFileA(fileName.c_str(), win::FILE_APPEND_DATA,
                                        win::FILE_SHARE_READ | win::FILE_SHARE_WRITE, nullptr, win::OPEN_ALWAYS,
                                        win::FILE_ATTRIBUTE_NORMAL, nullptr);
    // A file that cannot be opened is skipped silently.
    if (file == win::INVALID_HANDLE_VALUE) return;
    win::DWORD written = 0;
    // The whole line goes out in a single write call on an append-only handle.
    win::WriteFile(file, line.data(), static_cast<win::DWORD>(line.size()), &written, nullptr);
    win::CloseHandle(file);
  } catch (...) {
  }
}

}  // namespace fw7
