#include "vcl/application.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QFont>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cerrno>
#include <cstdlib>

#include "vcl/form.h"
#include "vcl/guard.h"
#include "vcl/program_icons.h"
#include "vcl/ui_script_driver.h"

namespace vcl {

void SetFormFont() {
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPointSize(8);
  QApplication::setFont(font);
}

namespace {

TApplication* instance = nullptr;

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

// Qt picks its platform from QT_QPA_PLATFORM ("name:options"), else Wayland
// or X11; only those two need a display server. The others (offscreen,
// minimal, vnc, ...) draw on their own.
bool DisplayAvailable() {
  const std::string requested = Environment("QT_QPA_PLATFORM");
  const std::string platform = requested.substr(0, requested.find(':'));
  const bool x11 = !Environment("DISPLAY").empty();
  const bool wayland = !Environment("WAYLAND_DISPLAY").empty();
  bool found;
  if (platform.empty())
    found = x11 || wayland;
  else if (platform == "xcb")
    found = x11;
  else if (platform.rfind("wayland", 0) == 0)
    found = wayland;
  else
    found = true;
  return found;
}

bool HasDisplay(const std::string& program) {
  const bool found = DisplayAvailable();
  if (!found)
    std::fprintf(stderr, "%s: no display (DISPLAY and WAYLAND_DISPLAY are unset); exiting\n", program.c_str());
  return found;
}

namespace {
std::atomic<void (*)() noexcept> sessionEndInterrupt{nullptr};
}  // namespace

void SetSessionEndInterrupt(void (*interrupt)() noexcept) { sessionEndInterrupt.store(interrupt); }

// SIGTERM and SIGHUP end the session: the handler only writes the signal to
// a pipe, and the GUI thread reads it between events, once the program's
// session-end interrupt has stopped what may hold the thread.
class TSessionEndSignals {
 public:
  explicit TSessionEndSignals(TApplication& application) {
    if (pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) return;
    writeEnd = fds_[1];
    notifier_ = std::make_unique<QSocketNotifier>(fds_[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this, &application] {
      int signal = 0;
      bool any = false;
      while (read(fds_[0], &signal, sizeof signal) == sizeof signal) any = true;
      if (!any) return;
      // A signal cannot be refused: the forms are asked and told, then the
      // program ends. Once it is ending, a further signal ends whatever loop
      // was entered since.
      if (application.Terminated()) {
        QCoreApplication::exit(0);
        return;
      }
      application.QueryEndSession();
      application.EndSession(true);
    });
    struct sigaction action {};
    action.sa_handler = &OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &action, &previous_[i]);
  }

  ~TSessionEndSignals() {
    if (!notifier_) return;
    for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &previous_[i], nullptr);
    writeEnd = -1;
    notifier_.reset();
    close(fds_[0]);
    close(fds_[1]);
  }

 private:
  static void OnSignal(int signal) {
    const int saved = errno;
    if (writeEnd >= 0) (void)!write(writeEnd, &signal, sizeof signal);
    if (auto* interrupt = sessionEndInterrupt.load()) interrupt();
    errno = saved;
  }

  static constexpr int kSignals[2] = {SIGTERM, SIGHUP};
  static inline volatile sig_atomic_t writeEnd = -1;
  int fds_[2] = {-1, -1};
  struct sigaction previous_[2] {};
  std::unique_ptr<QSocketNotifier> notifier_;
};

TApplication::TApplication() {
  instance = this;
  SetFormFont();
  // The program's icon on every window, as the executable's main icon is.
  if (const QIcon icon = ProgramIcon("MAINICON"); !icon.isNull()) QApplication::setWindowIcon(icon);
  // Messages from other processes run on the GUI thread, between events.
  win::SetWindowMessageDispatcher(
      [](std::function<void()> task) { QMetaObject::invokeMethod(qApp, std::move(task), Qt::QueuedConnection); });
  signals_ = std::make_unique<TSessionEndSignals>(*this);
  // The desktop's session manager asks before it logs out: a refusal is
  // passed on when it lets the program interact.
  QObject::connect(qApp, &QGuiApplication::commitDataRequest, qApp, [this](QSessionManager& manager) {
    Guard([&] {
      const bool agreed = QueryEndSession();
      if (!agreed && manager.allowsInteraction()) {
        manager.cancel();
        EndSession(false);
      } else {
        EndSession(true);
      }
    });
  });
  StartUiScriptFromEnvironment();
}

TApplication::~TApplication() {
  StopUiScript();
  signals_.reset();
  win::SetWindowMessageDispatcher(nullptr);
  QObject::disconnect(qApp, &QGuiApplication::commitDataRequest, qApp, nullptr);
  instance = nullptr;
}

TApplication* TApplication::Instance() { return instance; }

bool ApplicationTerminated() { return instance && instance->Terminated(); }

int TApplication::HookMainWindow(TWindowHook hook) {
  hooks_.emplace_back(++lastHook_, std::move(hook));
  return lastHook_;
}

void TApplication::UnhookMainWindow(int id) {
  std::erase_if(hooks_, [id](const auto& h) { return h.first == id; });
}

// The hooks first, then every form; a query stops at the first refusal.
LRESULT TApplication::SendToAll(TMessage message, bool stopAtZero) {
  const auto hooks = hooks_;  // a hook may unhook itself
  for (const auto& entry : hooks) {
    const auto& hook = entry.second;
    TMessage m = message;
    bool handled = false;
    Guard([&] { handled = hook(m); });
    if (handled && stopAtZero && m.Result == 0) return 0;
  }
  for (TForm* form : TForm::AllForms()) {
    if (!TForm::Alive(form)) continue;  // an earlier answer freed it
    const LRESULT result = form->Perform(message.Msg, message.WParam, message.LParam);
    if (stopAtZero && result == 0) return 0;
  }
  return 1;
}

bool TApplication::QueryEndSession() { return SendToAll({win::WM_QUERYENDSESSION, 0, 0, 0}, true) != 0; }

void TApplication::EndSession(bool ending) {
  SendToAll({win::WM_ENDSESSION, ending ? 1u : 0u, 0, 0}, false);
  if (ending) Terminate();
}

int TApplication::Run() { return terminated_ ? 0 : QApplication::exec(); }

void TApplication::Terminate() {
  terminated_ = true;
  // Only when an event loop runs (the main loop, a box): QCoreApplication's
  // exit also leaves the thread refusing every event loop entered later
  // until a main loop has run, and the forms' own loops see Terminated.
  if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(0);
}

}  // namespace vcl
