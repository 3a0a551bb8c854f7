/*
 * Trace listeners and the static CTrace front end. The default listener appends text to a log file
 * named after the module, opening it on demand. CTrace keeps process-lived state: an enabled flag,
 * a listener list, and a default listener that is created and added only when the list is empty.
 * Each write goes to every listener as indent, line and line end, then a close or flush. Shutdown
 * logs the memory report, closes everything and deletes the default listener and the list, while
 * other listeners stay with their callers.
 */
#include "framework7/rtl/diagnostics.h"

#include <algorithm>

#include "framework7/rtl/file_utils.h"
#include "delphi/format.h"
#include "framework7/rtl/format_message.h"
#include "framework7/rtl/memory_service.h"
#include "framework7/rtl/os_services.h"
#include "delphi/platform_exceptions.h"
#include "framework7/rtl/platform_rtl.h"
#include "framework7/rtl/resources.h"

namespace fw7 {

// CTraceListener

CTraceListener::~CTraceListener() = default;

void CTraceListener::BeforeDestruction() {
  // The listener is closed while it is still whole, before base destruction runs.
  Close();
  CObject::BeforeDestruction();
}

void CTraceListener::WriteObject(TObject* obj, const std::string& category) {
  // A null object logs "null", an object exposing IObject logs its ToString, and any other object
  // logs its class name.
  if (!obj) return WriteLine("null", category);
  if (auto o = Supports<IObject>(obj)) return WriteLine(o->ToString(), category);
  WriteLine(obj->ClassName(), category);
}

// CDefaultTraceListener

CDefaultTraceListener::CDefaultTraceListener() : lock_(new CCriticalSection) {
  Name = res::SDefaultTraceListener;
  // The log sits beside the module, so a module "app.exe" writes to "app.log".
  FileName = CPath::ChangeFileExt(OsServices().ModuleFileName(), ".log");
}

CDefaultTraceListener::~CDefaultTraceListener() {
  if (open_) file_.close();
}

void CDefaultTraceListener::WriteText(const std::string& text) {
  // Open, write and flush all happen under the lock when UseLock is set. The lock is released on
  // both the normal and the exception path.
  if (text.empty()) return;
  if (UseLock) lock_->Enter();
  try {
    if (!open_) {
      file_.open(FileName, std::ios::binary | std::ios::app);
      // A failed open drops the text without an error and tries again on the next call.
      open_ = file_.is_open();
    }
    if (open_) {
      // EndLine's lone "\r" is widened to CRLF, and all other text is written as given.
      file_ << (text == "\r" ? std::string("\r\n") : text);
      file_.flush();
      if (!file_) {
        // The stream's error state is cleared so later writes can try again, then the failure is
        // reported.
        file_.clear();
        throw EInOutError(Format(res::SFileWriteError, FileName));
      }
    }
  } catch (...) {
    if (UseLock) lock_->Leave();
    throw;
  }
  if (UseLock) lock_->Leave();
}

void CDefaultTraceListener::Write(const std::string& text) { WriteText(text); }

void CDefaultTraceListener::WriteLine(const std::string& text, const std::string& category) {
  // A category is appended in parentheses, so "ready" with "net" gives "ready (net)".
  WriteText(category.empty() ? text : Format("%s (%s)", text, category));
}

void CDefaultTraceListener::EndLine() { WriteText("\r"); }

void CDefaultTraceListener::Flush() {
  if (open_) file_.flush();
}

void CDefaultTraceListener::Close() {
  if (open_) {
    file_.close();
    open_ = false;
  }
}

// CTrace

namespace {
struct TraceState {
  bool enabled = false;
  std::vector<CTraceListener*>* listeners = nullptr;  // made on first use
  CDefaultTraceListener* defaultListener = nullptr;    // made on first use, never in the memory guard
};
TraceState& Tracing() {
  // The state is allocated and never deleted, so it stays usable during static destruction.
  static auto* state = new TraceState;  // lives to the process end
  return *state;
}
std::vector<CTraceListener*>& ListenerList() {
  TraceState& s = Tracing();
  if (!s.listeners) s.listeners = new std::vector<CTraceListener*>;
  return *s.listeners;
}
}  // namespace

bool CTrace::Enabled() { return Tracing().enabled; }
void CTrace::SetEnabled(bool enabled) { Tracing().enabled = enabled; }

void CTrace::EnsureListeners() {
  TraceState& s = Tracing();
  auto& list = ListenerList();
  // The default listener is added only while the list is empty. Adding another listener first
  // keeps it out, and removing every listener brings it back on the next write.
  if (!list.empty()) return;
  if (!s.defaultListener) {
    // Made without New: the listener outlives the guard's report.
    s.defaultListener = new CDefaultTraceListener;
    // AutoClose makes the default listener close its file after each line and reopen it for the
    // next.
    s.defaultListener->AutoClose = true;
  }
  list.push_back(s.defaultListener);
}

void CTrace::AddListener(CTraceListener* listener) {
  auto& list = ListenerList();
  // Null and already-listed listeners are ignored.
  if (listener && std::find(list.begin(), list.end(), listener) == list.end()) list.push_back(listener);
}

// Every occurrence of the listener is removed.
void CTrace::RemoveListener(CTraceListener* listener) { std::erase(ListenerList(), listener); }

const std::vector<CTraceListener*>& CTrace::Listeners() { return ListenerList(); }

namespace {
// Writes one line to every listener: indent, the line, the line end, then
// closes or flushes as the listener asks.
template <class F>
void WriteToListeners(F writeLine) {
  // While tracing is disabled nothing happens, not even creating listeners.
  if (!CTrace::Enabled()) return;
  CTrace::EnsureListeners();
  for (CTraceListener* l : ListenerList()) {
    l->Write(l->IndentText);
    writeLine(*l);
    l->EndLine();
    // AutoClose takes precedence over AutoFlush.
    if (l->AutoClose)
      l->Close();
    else if (l->AutoFlush)
      l->Flush();
  }
}
}  // namespace

void CTrace::WriteLine(const std::string& text, const std::string& category) {
  WriteToListeners([&](CTraceListener& l) { l.WriteLine(text, category); });
}

void CTrace::WriteObject(TObject* obj, const std::string& category) {
  WriteToListeners([&](CTraceListener& l) { l.WriteObject(obj, category); });
}

void CTrace::CloseAll() {
  // Nothing is closed if no listener list was ever made.
  if (!Tracing().listeners) return;
  EnsureListeners();
  for (CTraceListener* l : ListenerList()) l->Close();
}

void CTrace::Fail(const std::string& text) { throw EAssertionFailed(text); }

void CTrace::Assert(bool condition, const std::string& text) {
  if (!condition) Fail(text);
}

void CTrace::AssertAssigned(const void* obj) { Assert(obj != nullptr, res::SNullPointer); }

void CTrace::AssertInherits(const TClass& cls, const TObject* obj) {
  AssertAssigned(obj);
  // The failure message names both the expected class and the object's actual class.
  Assert(obj->InheritsFrom(cls), Format(res::SCannotCompare, std::string(cls.Name()), std::string(obj->ClassName())));
}

void CTrace::Shutdown() {
  TraceState& s = Tracing();
  try {
    const std::string report = CMemoryService::GetReport();
    // The report is written only when it is not empty, after a blank line, and only if tracing is
    // enabled, because WriteLine checks that.
    if (!report.empty()) {
      WriteLine({});
      WriteLine(CFormatMessage::Timestamped(report));
    }
    CloseAll();
  } catch (...) {
    // Shutdown goes on whatever the log does.
  }
  // The default listener is taken out of the list before it is deleted, so the list never holds a
  // dangling pointer.
  if (s.listeners) std::erase(*s.listeners, s.defaultListener);
  delete s.defaultListener;
  s.defaultListener = nullptr;
  delete s.listeners;
  // After a reset, a later trace call starts a fresh list and a fresh default listener.
  s.listeners = nullptr;
}

}  // namespace fw7
