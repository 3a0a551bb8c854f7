// The event log (units KuSystem and KuFileEventLog): entries with a type and
// a code; warnings and errors get their prefix, and the text goes to a logger.
#pragma once
#include <cstdint>
#include <string>

#include "framework6/rtl/logger.h"

namespace fw6 {

enum TEventLogEntryType : int { etPlain = 0, etWarning = 1, etError = 2 };

class CAbstractEventLog : public TObject {
  DELPHI_CLASS(CAbstractEventLog, TObject)

 public:
  virtual void Write(const std::string& text, int entryType, int code, const std::string& source) = 0;
  virtual void Flush() = 0;
  virtual void Clear() = 0;
  // The exception's class name, ": " and its message, as a plain entry.
  void WriteException(const Exception& e);
};

class CFileEventLog : public CAbstractEventLog {
  DELPHI_CLASS(CFileEventLog, CAbstractEventLog)

 public:
  explicit CFileEventLog(CAbstractLogger* logger) : logger_(logger) {}
  CAbstractLogger* Logger() const { return logger_; }

  // Warnings as "[Warning] text", errors as "[Error(code)] text" ("[Error]
  // text" for code 0 or -1), other entries unchanged; the source is not written.
  void Write(const std::string& text, int entryType, int code, const std::string& source) override;
  void Flush() override;
  void Clear() override;

  // Renames the default logger's file when the default logger is a file logger.
  static void SetLogFileName(const std::string& fileName);

 private:
  CAbstractLogger* logger_;  // not owned
};

}  // namespace fw6
