/*
 * Writes timestamped text lines to a log, with a process-wide default logger that writes to a file
 * named after the running module with a ".log" extension. CAbstractLogger's public Log, ClearLog
 * and FlushLog check Enabled, then call the WriteLine, Clear and Flush steps that a subclass
 * supplies. CFileLogger supplies those steps by appending each line to its file.
 * InitializeLoggerUnit creates the default logger and FinalizeLoggerUnit frees it, and a logger's
 * destructor also clears the default when it is that logger.
 */
#include "framework6/rtl/logger.h"

#include "delphi/date_time.h"
#include "delphi/format.h"
#include "delphi/text_utils.h"
#include "platform/dynlib.h"
#include "platform/errors.h"
#include "platform/file.h"
#include "platform/handle.h"
#include "platform/process.h"

namespace fw6 {

namespace {
CAbstractLogger* defaultLogger = nullptr;

// Cuts from the last dot on, but only when that dot comes after the last '/'; e.g. "a/b.exe" gives
// "a/b.log" and "a.d/b" gives "a.d/b.log".
std::string ChangeExtension(const std::string& path, const std::string& extension) {
  const auto slash = path.find_last_of('/');
  const auto dot = path.find_last_of('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExtension ? path.substr(0, dot) : path) + extension;
}
}  // namespace

std::string ModuleLogFile() {
  char buffer[win::MAX_PATH * 4] = {};
  const win::DWORD n = win::GetModuleFileNameA(nullptr, buffer, sizeof buffer);
  // A failed or truncated module-name call yields an empty path, so the result is just ".log".
  return ChangeExtension(n > 0 && n < sizeof buffer ? std::string(buffer, n) : std::string(), ".log");
}

CAbstractLogger* DefaultLogger() { return defaultLogger; }

void InitializeLoggerUnit() {
  // Does nothing when a default logger already exists, so repeated calls keep the first one.
  if (!defaultLogger) defaultLogger = New<CFileLogger>();
}

void FinalizeLoggerUnit() {
  CAbstractLogger* logger = defaultLogger;
  // The global is cleared before the free, so DefaultLogger already returns null while the logger
  // is being destroyed.
  defaultLogger = nullptr;
  Free(logger);
}

CAbstractLogger::~CAbstractLogger() {
  if (defaultLogger == this) defaultLogger = nullptr;
}

std::string CAbstractLogger::FormatLine(const std::string& text) const {
  std::string line;
  // e.g. with loThreadId set and loNoTimestamp clear, the line reads "[@<date
  // time>][Thread#12]text".
  if (!(Options & loNoTimestamp)) line += "[@" + delphi::DateTimeToStr(delphi::Now()) + "]";
  if (Options & loThreadId) line += delphi::Format("[Thread#%d]", int(win::GetCurrentThreadId()));
  return line + text;
}

void CAbstractLogger::Log(const std::string& text) {
  if (!Enabled) return;
  WriteLine(FormatLine(text));
  if (!(Options & loNoFlush)) FlushLog();
}

void CAbstractLogger::ClearLog() {
  if (Enabled) Clear();
}

void CAbstractLogger::FlushLog() {
  if (Enabled) Flush();
}

CFileLogger::CFileLogger() : fileName_(ModuleLogFile()) {}

void CFileLogger::SetFileName(const std::string& fileName) {
  // A new name that differs only in letter case keeps the old name as it was.
  if (!delphi::SameText(fileName, fileName_)) fileName_ = fileName;
}

void CFileLogger::Clear() {
  if (win::GetFileAttributesA(fileName_.c_str()) != win::INVALID_FILE_ATTRIBUTES) win::DeleteFileA(fileName_.c_str());
}

void CFileLogger::WriteLine(const std::string& text) {
  const std::string line = text + "\r\n";
  // The file is opened and closed again for each line, appending and creating it if needed, and
  // shared so others can read and write it meanwhile.
  win::HANDLE file = win::CreateFileA(fileName_.c_str(), win::FILE_APPEND_DATA, win::FILE_SHARE_READ | win::FILE_SHARE_WRITE,
                                      nullptr, win::OPEN_ALWAYS, win::FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == win::INVALID_HANDLE_VALUE)
    throw delphi::EInOutError(delphi::Format("Cannot open file \"%s\". %s", fileName_, delphi::TrimRight(win::ErrorText(win::GetLastError()))));
  win::DWORD written = 0;
  const bool ok = win::WriteFile(file, line.data(), win::DWORD(line.size()), &written, nullptr) && written == line.size();
  // The error code is taken before CloseHandle, which could otherwise replace it.
  const win::DWORD error = win::GetLastError();
  win::CloseHandle(file);
  if (!ok) throw delphi::EInOutError(delphi::Format("Could not write the file '%s'. %s", fileName_, delphi::TrimRight(win::ErrorText(error))));
}

}  // namespace fw6
