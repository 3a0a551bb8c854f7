// The logger (unit KuLogger): a text becomes one timestamped line appended to
// a file. The default logger writes the module's log file, "<program>.log"
// beside the program.
#pragma once
#include <cstdint>
#include <string>

#include "framework6/rtl/platform.h"

namespace fw6 {

class CAbstractLogger : public TObject {
  DELPHI_CLASS(CAbstractLogger, TObject)

 public:
  static constexpr std::uint8_t loNoTimestamp = 1;
  static constexpr std::uint8_t loThreadId = 2;
  static constexpr std::uint8_t loNoFlush = 4;

  ~CAbstractLogger() override;

  bool Enabled = true;
  std::uint8_t Options = 0;

  // When enabled: the formatted line, then Flush unless loNoFlush is set.
  void Log(const std::string& text);
  // "[@<date time>]" (unless loNoTimestamp), "[Thread#<id>]" (with
  // loThreadId), then the text.
  std::string FormatLine(const std::string& text) const;
  void ClearLog();
  void FlushLog();

  virtual void Clear() = 0;
  virtual void WriteLine(const std::string& text) = 0;
  virtual void Flush() = 0;
};

class CFileLogger : public CAbstractLogger {
  DELPHI_CLASS(CFileLogger, CAbstractLogger)

 public:
  // On the module's log file.
  CFileLogger();
  explicit CFileLogger(std::string fileName) : fileName_(std::move(fileName)) {}

  const std::string& FileName() const { return fileName_; }
  // Changes the name only when it differs ignoring case.
  void SetFileName(const std::string& fileName);

  // Deletes the file when it exists.
  void Clear() override;
  // Appends the text and CR LF in one append-mode write; raises EInOutError
  // when the file cannot be opened or written.
  void WriteLine(const std::string& text) override;
  void Flush() override {}

 private:
  std::string fileName_;
};

// The full path of the program with the extension ".log".
std::string ModuleLogFile();

// The default logger (none before the framework's start-up).
CAbstractLogger* DefaultLogger();
// The unit's initialization and finalization.
void InitializeLoggerUnit();
void FinalizeLoggerUnit();

}  // namespace fw6
