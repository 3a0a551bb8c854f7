#include "support/support_log.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "platform/errors.h"
#include "platform/file.h"
#include "platform/handle.h"
#include "platform/system.h"
#include "support/heap_string.h"

using namespace win;

namespace {

char g_logFileName[MAX_PATH + 1] = "";
int32_t g_threshold = 2;
uint32_t g_sizeLimit = 524288;

constexpr DWORD kBlockSize = 4096;

std::mutex g_lastLineMutex;
std::string g_lastLine;

void KeepLastLine(const char* text) {
  std::string line = text;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (line.empty()) return;
  std::lock_guard lock(g_lastLineMutex);
  g_lastLine = line;
}

// The log is opened without sharing, so a second writer finds it held. It
// waits while the holders make progress (a line takes microseconds, and many
// writers may take turns for a long time) and gives up only when the file
// stays held and unchanged for this long: a program keeps it open and idle.
uint32_t g_lockPatienceMs = 5000;

// What a waiter can see of the log without opening it: a line written or a
// cut changes its size or its time of last write.
struct LogFileState {
  bool exists = false;
  DWORD sizeHigh = 0, sizeLow = 0;
  FILETIME written{};
  bool operator==(const LogFileState& other) const {
    return exists == other.exists && sizeHigh == other.sizeHigh && sizeLow == other.sizeLow &&
           written.dwLowDateTime == other.written.dwLowDateTime &&
           written.dwHighDateTime == other.written.dwHighDateTime;
  }
};

LogFileState StateOfLog() {
  WIN32_FILE_ATTRIBUTE_DATA facts{};
  LogFileState state;
  if (GetFileAttributesExA(g_logFileName, GetFileExInfoStandard, &facts))
    state = LogFileState{true, facts.nFileSizeHigh, facts.nFileSizeLow, facts.ftLastWriteTime};
  return state;
}

// Fails with ERROR_SHARING_VIOLATION when the holder stayed idle too long.
HANDLE OpenLogExclusive(DWORD access) {
  if (g_logFileName[0] == '\0') {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  const auto patience = std::chrono::milliseconds(g_lockPatienceMs);
  std::optional<LogFileState> seen;
  auto deadline = std::chrono::steady_clock::now() + patience;
  auto pause = std::chrono::microseconds(50);
  for (;;) {
    HANDLE file = CreateFileA(g_logFileName, access, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION) return file;
    const LogFileState state = StateOfLog();
    if (state != seen) {
      seen = state;
      deadline = std::chrono::steady_clock::now() + patience;
    } else if (std::chrono::steady_clock::now() >= deadline) {
      SetLastError(ERROR_SHARING_VIOLATION);
      return INVALID_HANDLE_VALUE;
    }
    std::this_thread::sleep_for(pause);
    if (pause < std::chrono::milliseconds(5)) pause *= 2;
  }
}

// Lines whose turn at the file never came, because a holder kept it idle:
// they go out in order ahead of the next line that gets the file, or when the
// process ends. At most kMaxHeldBack are kept; the oldest beyond are counted,
// and the count is logged when the log is free again.
constexpr size_t kMaxHeldBack = 256;

struct HeldBackLines {
  std::mutex mutex;
  std::deque<std::pair<std::string, std::string>> lines;  // prefix, text
  unsigned long lost = 0;
};

HeldBackLines& HeldBack() {
  static HeldBackLines* held = new HeldBackLines;  // never destroyed: written out at exit
  return *held;
}

std::string LinePrefix() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  char prefix[48];
  std::snprintf(prefix, sizeof prefix, "%02u/%02u/%02u %02u:%02u:%02u ", now.wMonth, now.wDay, now.wYear % 100,
                now.wHour, now.wMinute, now.wSecond);
  return prefix;
}

void AppendLine(HANDLE file, const std::string& prefix, const std::string& text) {
  AppendToLogFile(file, prefix.c_str());
  AppendToLogFile(file, text.c_str());
}

// Writes the held-back lines into the open log, oldest first.
void WriteHeldBack(HANDLE file) {
  auto& held = HeldBack();
  std::lock_guard lock(held.mutex);
  if (held.lost > 0)
    AppendLine(file, LinePrefix(),
               std::to_string(held.lost) + " earlier log lines were lost while the log file was held by another program.\r\n");
  held.lost = 0;
  for (const auto& [prefix, text] : held.lines) AppendLine(file, prefix, text);
  held.lines.clear();
}

void WriteHeldBackAtExit() {
  auto& held = HeldBack();
  {
    std::lock_guard lock(held.mutex);
    if (held.lines.empty() && held.lost == 0) return;
  }
  HANDLE file = OpenLogExclusive(GENERIC_WRITE);
  if (file == INVALID_HANDLE_VALUE) return;
  try {
    WriteHeldBack(file);
  } catch (...) {
  }
  CloseHandle(file);
}

void HoldBack(std::string prefix, std::string text) {
  auto& held = HeldBack();
  std::lock_guard lock(held.mutex);
  static const bool writtenAtExit = std::atexit(WriteHeldBackAtExit) == 0;
  (void)writtenAtExit;
  if (held.lines.size() == kMaxHeldBack) {
    held.lines.pop_front();
    ++held.lost;
  }
  held.lines.emplace_back(std::move(prefix), std::move(text));
}

void WriteLineV(const char* format, va_list args) {
  TrimLogFile();
  // Keep the caller's last error: logging must not change it.
  DWORD lastError = GetLastError();
  std::string prefix, text;
  try {
    CHeapString formatted;
    formatted.FormatV(format, args);
    text = formatted.GetText() ? formatted.GetText() : "";
    KeepLastLine(text.c_str());
    // The moment of the call, also for a line that has to wait.
    prefix = LinePrefix();
  } catch (...) {
    SetLastError(lastError);
    return;
  }
  HANDLE file = OpenLogExclusive(GENERIC_WRITE);
  if (file == INVALID_HANDLE_VALUE) {
    try {
      if (GetLastError() == ERROR_SHARING_VIOLATION) HoldBack(std::move(prefix), std::move(text));
    } catch (...) {
    }
    SetLastError(lastError);
    return;
  }
  try {
    WriteHeldBack(file);
    AppendLine(file, prefix, text);
  } catch (...) {
    // Logging never reports failure to its caller.
  }
  CloseHandle(file);
  SetLastError(lastError);
}

}  // namespace

void SetLogFileName(const char* path) {
  std::snprintf(g_logFileName, sizeof g_logFileName, "%s", path ? path : "");
}
const char* GetLogFileName() { return g_logFileName; }
void SetLogThreshold(int32_t level) { g_threshold = level; }
int32_t GetLogThreshold() { return g_threshold; }
void SetLogSizeLimit(uint32_t bytes) { g_sizeLimit = bytes; }
void SetLogLockPatience(uint32_t milliseconds) { g_lockPatienceMs = milliseconds; }

std::string LastLogLine() {
  std::lock_guard lock(g_lastLineMutex);
  return g_lastLine;
}

void WriteLog(const char* format, ...) {
  va_list args;
  va_start(args, format);
  WriteLineV(format, args);
  va_end(args);
}

void LogMessage(int32_t level, const char* format, ...) {
  if (level < g_threshold) return;
  va_list args;
  va_start(args, format);
  WriteLineV(format, args);
  va_end(args);
}

void LogLastError(const char* sourceName, int line, int32_t level) {
  if (level < g_threshold) return;
  DWORD code = GetLastError();
  char* text = nullptr;
  DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM, nullptr, code,
                                GetUserDefaultLangID(), reinterpret_cast<LPSTR>(&text), 0, nullptr);
  bool found = length > 0 && text != nullptr;
  if (sourceName != nullptr) {
    if (found)
      WriteLog("Error Code %d in File %s, Line %d : %s", static_cast<int>(code), sourceName, line, text);
    else
      WriteLog("Error Code %d in File %s, Line %d\r\n", static_cast<int>(code), sourceName, line);
  } else {
    if (found)
      WriteLog("Error Code %d: %s", static_cast<int>(code), text);
    else
      WriteLog("Error Code %d\r\n", static_cast<int>(code));
  }
  if (text) LocalFree(text);
}

const char* ExtractFileName(const char* path) {
  if (path == nullptr) return nullptr;
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

void AppendToLogFile(HANDLE file, const char* text) {
  DWORD length = static_cast<DWORD>(std::strlen(text));
  DWORD position = SetFilePointer(file, 0, nullptr, FILE_END);
  LockFile(file, position, 0, length, 0);
  DWORD written = 0;
  WriteFile(file, text, length, &written, nullptr);
  FlushFileBuffers(file);
  UnlockFile(file, position, 0, length, 0);
}

int TrimLogFile() {
  DWORD lastError = GetLastError();
  HANDLE file = OpenLogExclusive(GENERIC_READ | GENERIC_WRITE);
  if (file == INVALID_HANDLE_VALUE) {
    SetLastError(lastError);
    return 0;
  }
  DWORD high = 0;
  DWORD size = GetFileSize(file, &high);
  if (size != INVALID_FILE_SIZE && high != 0) {
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    SetEndOfFile(file);
    CloseHandle(file);
    SetLastError(lastError);
    return 1;
  }
  if (size == INVALID_FILE_SIZE || size < g_sizeLimit) {
    CloseHandle(file);
    SetLastError(lastError);
    return 0;
  }
  // Keep the newest half, starting at the first line start in it.
  DWORD readPosition = size - g_sizeLimit / 2;
  DWORD writePosition = 0;
  bool firstBlock = true;
  char block[kBlockSize];
  for (;;) {
    SetFilePointer(file, static_cast<LONG>(readPosition), nullptr, FILE_BEGIN);
    DWORD got = 0;
    if (!ReadFile(file, block, kBlockSize, &got, nullptr) || got == 0) break;
    readPosition += got;
    const char* start = block;
    DWORD count = got;
    if (firstBlock) {
      firstBlock = false;
      if (const void* lf = std::memchr(block, '\n', got)) {
        start = static_cast<const char*>(lf) + 1;
        count = got - static_cast<DWORD>(start - block);
      }
    }
    if (count == 0) continue;
    SetFilePointer(file, static_cast<LONG>(writePosition), nullptr, FILE_BEGIN);
    LockFile(file, writePosition, 0, count, 0);
    DWORD written = 0;
    WriteFile(file, start, count, &written, nullptr);
    UnlockFile(file, writePosition, 0, count, 0);
    writePosition += written;
  }
  SetFilePointer(file, static_cast<LONG>(writePosition), nullptr, FILE_BEGIN);
  SetEndOfFile(file);
  CloseHandle(file);
  SetLastError(lastError);
  return 1;
}
