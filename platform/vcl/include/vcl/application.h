// What every desktop program sets up once its QApplication exists: the form
// font, window messages from other processes delivered on the GUI thread,
// the end of the session, and the UI script driver when one is asked for.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "vcl/messages.h"

namespace vcl {

// The form font of every form: Liberation Sans 8 pt.
void SetFormFont();

// What a program without a display exits with.
inline constexpr int kNoDisplayExitCode = 2;

// Whether Qt can open a display under this environment. Without one Qt would
// abort with a core; the program logs why to standard error and should exit
// with kNoDisplayExitCode before it makes its QApplication.
bool HasDisplay(const std::string& program);
// The same without a word: for a program that does its work without windows
// when it has no display.
bool DisplayAvailable();

class TSessionEndSignals;

// Work the GUI thread may be in the middle of when the session's end signal
// comes (a long query) is stopped at once: the signal handler calls
// `interrupt` before the GUI thread hears of the signal, so that the thread
// comes back to its events and ends the program. It must be safe to call in
// a signal handler.
void SetSessionEndInterrupt(void (*interrupt)() noexcept);

// The running application (one per program, made after the QApplication).
class TApplication {
 public:
  TApplication();
  ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  // Null before and after the program's application object lives.
  static TApplication* Instance();

  // Hooks on the application window see its messages first (the session's
  // end among them); a hook that handled one answers true.
  using TWindowHook = std::function<bool(TMessage& message)>;
  int HookMainWindow(TWindowHook hook);
  void UnhookMainWindow(int id);

  // The session ends: WM_QUERYENDSESSION to the hooks and every form (false
  // when one refused), then WM_ENDSESSION with whether it ends; an ending
  // session terminates the application.
  bool QueryEndSession();
  void EndSession(bool ending);

  // Runs the main loop until Terminate; returns at once when the program was
  // told to end before its loop ran (a signal under a start-up box).
  int Run();
  // Ends the main loop and every modal loop (each with Cancel); boxes and
  // modal forms asked for afterwards are not shown.
  void Terminate();
  bool Terminated() const { return terminated_; }

 private:
  LRESULT SendToAll(TMessage message, bool stopAtZero);

  std::vector<std::pair<int, TWindowHook>> hooks_;
  int lastHook_ = 0;
  bool terminated_ = false;
  std::unique_ptr<TSessionEndSignals> signals_;
};

// True once the application has been told to end (modal loops end too).
bool ApplicationTerminated();

}  // namespace vcl
