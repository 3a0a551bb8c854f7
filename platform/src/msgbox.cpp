/*
 * MessageBoxA never shows a box; it returns a scripted or default answer and records it. The
 * scripted answer is the first line of the "msgbox/answers" file under the machine root. That line
 * is removed while the file is held under an exclusive flock, so concurrent processes each consume
 * a different line. When there is no file, no line, or the word is not understood, the box type's
 * default button is the answer. Each box is then reported on stderr and appended to
 * "msgbox/boxes.log". Exceptions from either step are swallowed, so the call always returns an
 * answer.
 */
#include "platform/msgbox.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/machine_root.h"

namespace win {
namespace {

// Rows follow the low nibble of `type` (button set 0 to 5), and columns follow bits 8 to 11
// (default button 0 to 2); out-of-range values fall back to 0. For example, type 0x104 gives set 4
// and column 1, which is IDNO.
int DefaultAnswer(UINT type) {
  static const int buttons[][3] = {
      {IDOK, IDOK, IDOK},            // MB_OK
      {IDOK, IDCANCEL, IDCANCEL},    // MB_OKCANCEL
      {IDABORT, IDRETRY, IDIGNORE},  // MB_ABORTRETRYIGNORE
      {IDYES, IDNO, IDCANCEL},       // MB_YESNOCANCEL
      {IDYES, IDNO, IDNO},           // MB_YESNO
      {IDRETRY, IDCANCEL, IDCANCEL}, // MB_RETRYCANCEL
  };
  UINT set = type & 0xF;
  if (set > 5) set = 0;
  UINT which = (type >> 8) & 0xF;
  if (which > 2) which = 0;
  return buttons[set][which];
}

// Accepts an ID name exactly as spelled in the table, or a decimal number from IDOK to IDNO;
// anything else gives 0, meaning no scripted answer.
int AnswerFromText(const std::string& word) {
  static const struct {
    const char* name;
    int id;
  } names[] = {{"IDOK", IDOK},       {"IDCANCEL", IDCANCEL}, {"IDABORT", IDABORT}, {"IDRETRY", IDRETRY},
               {"IDIGNORE", IDIGNORE}, {"IDYES", IDYES},     {"IDNO", IDNO}};
  for (const auto& n : names)
    if (word == n.name) return n.id;
  char* end = nullptr;
  long value = std::strtol(word.c_str(), &end, 10);
  // An empty word passes the end check but parses as 0, which falls below IDOK, so it also yields
  // 0.
  return (end && *end == '\0' && value >= IDOK && value <= IDNO) ? static_cast<int>(value) : 0;
}

}  // namespace
}  // namespace win

namespace platform {

int TakeScriptedAnswer() {
  std::string path = platform::RootPath("msgbox/answers");
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return 0;
  int answer = 0;
  // The lock is held across the read, the truncate and the rewrite, so no two processes take the
  // same line.
  if (::flock(fd, LOCK_EX) == 0) {
    std::string all;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0 && all.size() < (1u << 20)) all.append(buffer, n);
    size_t end = all.find('\n');
    std::string first = all.substr(0, end);
    while (!first.empty() && (first.back() == '\r' || first.back() == ' ')) first.pop_back();
    answer = win::AnswerFromText(first);
    // A file without a newline is one answer and is left empty afterwards.
    std::string rest = end == std::string::npos ? "" : all.substr(end + 1);
    // The consumed line is dropped even when it was not understood; the remainder is rewritten
    // from offset 0.
    if (::ftruncate(fd, 0) == 0 && ::lseek(fd, 0, SEEK_SET) == 0 && !rest.empty()) {
      ssize_t written = ::write(fd, rest.data(), rest.size());
      (void)written;
    }
    ::flock(fd, LOCK_UN);
  }
  ::close(fd);
  return answer;
}

// A null caption or text is logged as empty.
void LogMessageBox(const char* caption, const char* text, int answer) {
  std::string line = std::string("[") + (caption ? caption : "") + "] " + (text ? text : "") + " -> " +
                     std::to_string(answer) + "\n";
  std::fprintf(stderr, "message box %s", line.c_str());
  std::string path = platform::RootPath("msgbox/boxes.log", true);
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  ssize_t written = ::write(fd, line.data(), line.size());  // one append: lines never interleave
  (void)written;
  ::close(fd);
}

}  // namespace platform

namespace win {

int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type) {
  int answer = 0;
  try {
    answer = platform::TakeScriptedAnswer();
  } catch (...) {
  }
  // A zero means no usable scripted answer, including one that could not be read because of an
  // exception.
  if (answer == 0) answer = DefaultAnswer(type);
  try {
    platform::LogMessageBox(caption, text, answer);
  } catch (...) {
  }
  return answer;
}

}  // namespace win
