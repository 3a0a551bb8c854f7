/*
 * Writes log entries through an abstract log, or through a file-log wrapper that formats warnings
 * and errors before passing them on.
 */
#include "framework6/rtl/event_log.h"

#include "framework6/rtl/exceptions.h"
#include "framework6/rtl/sys_utils.h"

namespace fw6 {

// Records the exception as a plain entry with code 0, in the form "ClassName: message".
void CAbstractEventLog::WriteException(const Exception& e) { Write(ExceptionText(e), etPlain, 0, {}); }

// Without a logger every call is dropped. The source name is ignored, and error entries include
// the code.
void CFileEventLog::Write(const std::string& text, int entryType, int code, const std::string&) {
  if (!logger_) return;
  switch (entryType) {
    case etWarning: logger_->Log(WarningText(text)); break;
    case etError: logger_->Log(ErrorText(text, code)); break;
    default: logger_->Log(text); break;
  }
}

void CFileEventLog::Flush() {
  if (logger_) logger_->FlushLog();
}

void CFileEventLog::Clear() {
  if (logger_) logger_->ClearLog();
}

void CFileEventLog::SetLogFileName(const std::string& fileName) {
  // Changes the default logger's file, and only when that logger is a file logger.
  if (auto* logger = dynamic_cast<CFileLogger*>(DefaultLogger())) logger->SetFileName(fileName);
}

}  // namespace fw6
