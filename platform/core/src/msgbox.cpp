/*
 * Answers message and input boxes with nobody there to click. Each box takes the first line of
 * msgbox/answers under the machine root, or the box type's default button when there is no usable
 * line. The box is then logged to stderr and to msgbox/boxes.log, and a desktop notification is
 * sent. TakeScriptedLine consumes one line per box under an exclusive lock, so concurrent
 * processes each take a different line. MessageBoxA and InputBox catch every exception from these
 * steps, so a failing file or spawn never reaches the caller.
 */
#include "platform/msgbox.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/machine_root.h"
#include "platform/regular_file.h"

extern char** environ;

namespace win {
namespace {

// A text as a GVariant string literal: in double quotes, with backslash,
// quote and control characters escaped.
std::string VariantText(const char* text) {
  // The text a"b, a newline, then c becomes "a\"b\nc" in quotes. A tab and other bytes below 0x20
  // become spaces, and a null text gives "".
  std::string out = "\"";
  for (const char* p = text ? text : ""; *p != '\0'; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '\\' || c == '"') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c < 0x20 ? ' ' : static_cast<char>(c);
    }
  }
  return out + "\"";
}

// A user at a desktop learns of the box as well: a notification through the
// session bus (org.freedesktop.Notifications, sent by gdbus), when a bus is
// reachable; nothing otherwise. The sender is waited for two seconds at most.
void Notify(const char* caption, const char* text) {
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (bus == nullptr || *bus == '\0') return;
  // Arguments follow the Notify method's order: application name, replaces-id 0, empty icon,
  // summary, body, no actions, no hints, and -1 for the server's default timeout.
  std::vector<std::string> arguments = {"gdbus", "call", "--session", "--dest", "org.freedesktop.Notifications",
                                        "--object-path", "/org/freedesktop/Notifications", "--method",
                                        "org.freedesktop.Notifications.Notify", "\"Tovik Sparlo\"", "0", "\"\"",
                                        VariantText(caption), VariantText(text), "[]", "{}", "-1"};
  std::vector<char*> argv;
  for (auto& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // All three standard streams go to /dev/null so gdbus output never mixes with the caller's.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int started = posix_spawnp(&pid, "gdbus", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return;
  // 200 polls of 10 ms make the two seconds. A sender still running then is killed and reaped so
  // no zombie stays.
  for (int i = 0; i < 200; ++i) {
    if (::waitpid(pid, nullptr, WNOHANG) == pid) return;
    ::usleep(10000);
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

// The low four bits pick the button row and bits 8 to 11 the default column; each falls back to 0
// when out of range. Type 0x104 gives row 4, column 1, so IDNO.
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

// Takes a name such as IDYES or a decimal ID from IDOK to IDNO. Anything else gives 0, including
// an empty word or trailing text such as "6x".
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
  return (end && *end == '\0' && value >= IDOK && value <= IDNO) ? static_cast<int>(value) : 0;
}

}  // namespace
}  // namespace win

namespace platform {

// Returns the first line of the answers file and writes the rest back, so each call uses up one
// line. It gives nullopt when the file is missing, not regular or empty, or when the lock fails.
// Reading stops once 1 MiB has been gathered.
std::optional<std::string> TakeScriptedLine() {
  std::string path = platform::RootPath("msgbox/answers");
  int fd = OpenRegularFile(path.c_str(), O_RDWR);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> line;
  if (::flock(fd, LOCK_EX) == 0) {
    std::string all;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0 && all.size() < (1u << 20)) all.append(buffer, n);
    size_t end = all.find('\n');
    if (!all.empty()) {
      std::string first = all.substr(0, end);
      while (!first.empty() && (first.back() == '\r' || first.back() == ' ')) first.pop_back();
      line = first;
    }
    std::string rest = end == std::string::npos ? "" : all.substr(end + 1);
    // The file is emptied and rewritten in place under the lock rather than replaced, so the next
    // taker locks the same file.
    if (::ftruncate(fd, 0) == 0 && ::lseek(fd, 0, SEEK_SET) == 0 && !rest.empty()) {
      ssize_t written = ::write(fd, rest.data(), rest.size());
      (void)written;
    }
    ::flock(fd, LOCK_UN);
  }
  ::close(fd);
  return line;
}

// A missing or unknown line maps to 0, which MessageBoxA takes as no scripted answer.
int TakeScriptedAnswer() { return win::AnswerFromText(TakeScriptedLine().value_or("")); }

void LogMessageBox(const char* caption, const char* text, int answer, const char* entered) {
  // Caption "Save", text "Quit?" and answer 6 give "[Save] Quit? -> 6". An entered value adds a
  // space and the value in quotes.
  std::string line = std::string("[") + (caption ? caption : "") + "] " + (text ? text : "") + " -> " +
                     std::to_string(answer) + (entered ? std::string(" \"") + entered + "\"" : std::string()) + "\n";
  std::fprintf(stderr, "message box %s", line.c_str());
  std::string path = platform::RootPath("msgbox/boxes.log", true);
  int fd = OpenRegularFile(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd < 0) return;
  ssize_t written = ::write(fd, line.data(), line.size());  // one append: lines never interleave
  (void)written;
  ::close(fd);
}

// A scripted line reads "ANSWER text". An unknown first word means IDOK, and for IDOK whatever
// follows the first space becomes the value. "IDOK Alice" sets value to Alice, while "IDCANCEL"
// leaves it unchanged.
int InputBox(win::HWND, const char* prompt, const char* caption, std::string& value, std::size_t maxLength) {
  int answer = win::IDOK;
  std::string entered = value;
  try {
    if (std::optional<std::string> line = TakeScriptedLine()) {
      const size_t blank = line->find(' ');
      answer = win::AnswerFromText(line->substr(0, blank));
      if (answer == 0) answer = win::IDOK;
      if (answer == win::IDOK && blank != std::string::npos) entered = line->substr(blank + 1);
    }
  } catch (...) {
  }
  // Any other button becomes IDCANCEL, and the entry is cut to maxLength.
  if (answer != win::IDOK && answer != win::IDCANCEL) answer = win::IDCANCEL;
  entered = entered.substr(0, maxLength);
  // The log shows the prompt with the value from before the box, in brackets.
  const std::string text = std::string(prompt ? prompt : "") + " [" + value + "]";
  try {
    platform::LogMessageBox(caption, text.c_str(), answer, answer == win::IDOK ? entered.c_str() : nullptr);
    win::Notify(caption, text.c_str());
  } catch (...) {
  }
  if (answer == win::IDOK) value = entered;
  return answer;
}

}  // namespace platform

namespace win {

// A scripted answer is used even when it names a button the type lacks; only 0 falls back to the
// type's default.
int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type) {
  int answer = 0;
  try {
    answer = platform::TakeScriptedAnswer();
  } catch (...) {
  }
  if (answer == 0) answer = DefaultAnswer(type);
  try {
    platform::LogMessageBox(caption, text, answer);
    Notify(caption, text);
  } catch (...) {
  }
  return answer;
}

}  // namespace win
