// The trace: a process-wide switch (off at start), a list of listeners that
// receive each line, the default listener that appends to "<module>.log", and
// the assertion routines the other units check their arguments with.
#pragma once
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "framework7/rtl/system.h"

namespace fw7 {

class CTraceListener : public CObject {
  FW7_CLASS(CTraceListener, CObject)

 public:
  ~CTraceListener() override;
  void BeforeDestruction() override;

  std::string Name;
  int IndentSize = 4;
  std::string IndentText;
  bool AutoFlush = false;
  bool AutoClose = false;

  virtual void Write(const std::string& text) = 0;
  virtual void WriteLine(const std::string& text, const std::string& category) = 0;
  // "null", the object's IObject text, or its class name.
  virtual void WriteObject(TObject* obj, const std::string& category);
  virtual void EndLine() = 0;
  virtual void Flush() {}
  virtual void Close() {}
};

class CDefaultTraceListener : public CTraceListener {
  FW7_CLASS(CDefaultTraceListener, CTraceListener)

 public:
  CDefaultTraceListener();
  ~CDefaultTraceListener() override;

  std::string FileName;
  bool UseLock = true;

  void Write(const std::string& text) override;
  // "Text (Category)", or Text without a category.
  void WriteLine(const std::string& text, const std::string& category) override;
  void EndLine() override;
  void Flush() override;
  void Close() override;

 private:
  void WriteText(const std::string& text);

  // Kept out of the memory guard with its listener.
  std::unique_ptr<CCriticalSection> lock_;
  std::ofstream file_;
  bool open_ = false;
};

class CTrace {
 public:
  static bool Enabled();
  static void SetEnabled(bool enabled);

  static void WriteLine(const std::string& text, const std::string& category = {});
  static void WriteObject(TObject* obj, const std::string& category = {});
  static void EnsureListeners();
  // Listeners are not owned; the caller frees them after removing them.
  static void AddListener(CTraceListener* listener);
  static void RemoveListener(CTraceListener* listener);
  static const std::vector<CTraceListener*>& Listeners();
  static void CloseAll();

  [[noreturn]] static void Fail(const std::string& text);
  static void Assert(bool condition, const std::string& text);
  static void AssertAssigned(const void* obj);
  static void AssertInherits(const TClass& cls, const TObject* obj);

  // The unit's shutdown: writes the memory guard's report, closes the
  // listeners and frees the default one.
  static void Shutdown();
};

}  // namespace fw7
