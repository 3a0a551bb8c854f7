#include "platform/window.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/errors.h"
#include "window_channel.h"

namespace win {

namespace {

using namespace window_channel;

constexpr UINT kSendLimitMs = 10000;
// A peer must hand over its whole request within this time.
constexpr auto kRequestLimit = std::chrono::seconds(2);

struct LocalWindow {
  std::string className, title;
  std::shared_ptr<WindowProcedure> procedure;
};

// A handle names its process and its number there: the high 32 bits are the
// process id, so any process can tell whom to ask.
HWND MakeHandle(DWORD pid, std::uint32_t index) {
  return reinterpret_cast<HWND>((std::uintptr_t(pid) << 32) | index);
}
DWORD ProcessOf(HWND window) { return DWORD(reinterpret_cast<std::uintptr_t>(window) >> 32); }

bool SameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : char(c); };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool Matches(const LocalWindow& w, const Request& r) {
  return (r.anyClass || SameText(w.className, r.className)) && (r.anyTitle || SameText(w.title, r.title));
}

// This process's windows and the thread that answers the other processes.
class WindowHost {
 public:
  static WindowHost& Instance() {
    static WindowHost host;
    return host;
  }

  ~WindowHost() { StopListener(); }

  HWND Register(const std::string& className, const std::string& title, WindowProcedure procedure) {
    std::lock_guard lock(mutex_);
    if (!EnsureListener()) return nullptr;
    const std::uint32_t index = ++lastIndex_;
    windows_[index] = {className, title, std::make_shared<WindowProcedure>(std::move(procedure))};
    return MakeHandle(DWORD(getpid()), index);
  }

  bool Destroy(HWND window) {
    std::lock_guard lock(mutex_);
    return windows_.erase(LocalIndex(window)) > 0;
  }

  bool SetTitle(HWND window, const std::string& title) {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(LocalIndex(window));
    if (it == windows_.end()) return false;
    it->second.title = title;
    return true;
  }

  bool Exists(HWND window) {
    std::lock_guard lock(mutex_);
    return windows_.count(LocalIndex(window)) > 0;
  }

  HWND Find(const Request& r) {
    std::lock_guard lock(mutex_);
    for (const auto& [index, w] : windows_)
      if (Matches(w, r)) return MakeHandle(DWORD(getpid()), index);
    return nullptr;
  }

  std::shared_ptr<WindowProcedure> ProcedureOf(HWND window) {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(LocalIndex(window));
    return it == windows_.end() ? nullptr : it->second.procedure;
  }

  void SetDispatcher(MessageDispatcher dispatcher) {
    std::lock_guard lock(mutex_);
    dispatcher_ = std::move(dispatcher);
  }

  void Dispatch(std::function<void()> task) {
    MessageDispatcher dispatcher;
    {
      std::lock_guard lock(mutex_);
      dispatcher = dispatcher_;
    }
    if (dispatcher)
      dispatcher(std::move(task));
    else
      task();
  }

 private:
  // 0 for a handle of another process.
  static std::uint32_t LocalIndex(HWND window) {
    if (ProcessOf(window) != DWORD(getpid())) return 0;
    return std::uint32_t(reinterpret_cast<std::uintptr_t>(window) & 0xFFFFFFFFu);
  }

  // The listener answers under the machine root and user in force; a test
  // that moves to another root gets a listener there.
  bool EnsureListener() {
    const std::string key = CurrentKey();
    if (listener_.joinable() && key == key_) return true;
    StopListenerLocked();
    Socket socket = Listen(SocketName(key, DWORD(getpid())));
    const int wake = eventfd(0, EFD_CLOEXEC);
    if (!socket.Valid() || wake < 0) {
      if (wake >= 0) close(wake);
      SetLastError(ERROR_ACCESS_DENIED);
      return false;
    }
    key_ = key;
    wake_ = wake;
    listener_ = std::thread([this, s = std::move(socket), wake] { Serve(s, wake); });
    return true;
  }

  void StopListener() {
    std::lock_guard lock(mutex_);
    StopListenerLocked();
  }

  void StopListenerLocked() {
    if (!listener_.joinable()) return;
    const std::uint64_t one = 1;
    (void)!write(wake_, &one, sizeof one);
    // The listener takes the lock to answer; let it finish without us.
    mutex_.unlock();
    listener_.join();
    mutex_.lock();
    close(wake_);
    wake_ = -1;
  }

  void Serve(const Socket& listener, int wake) {
    for (;;) {
      pollfd fds[2] = {{listener.Fd(), POLLIN, 0}, {wake, POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) continue;
      if (fds[1].revents != 0) return;
      Socket peer = Accept(listener);
      if (!peer.Valid()) continue;
      Request request;
      if (!ReadRequest(peer, request, Clock::now() + kRequestLimit)) continue;
      Answer(std::move(peer), request);
    }
  }

  void Answer(Socket peer, const Request& r) {
    const HWND window = reinterpret_cast<HWND>(std::uintptr_t(r.window));
    Reply reply;
    switch (r.kind) {
      case Kind::Find: {
        const HWND found = Find(r);
        reply = {found != nullptr, std::int64_t(reinterpret_cast<std::uintptr_t>(found))};
        break;
      }
      case Kind::Exists:
        reply.ok = Exists(window);
        break;
      case Kind::Post:
      case Kind::Send: {
        auto procedure = ProcedureOf(window);
        if (!procedure) break;
        if (r.kind == Kind::Post) {
          WriteReply(peer, {true, 0}, Clock::now() + kRequestLimit);
          Dispatch([procedure, window, r] { (*procedure)(window, r.message, WPARAM(r.wParam), LPARAM(r.lParam)); });
          return;
        }
        // The answer goes back from wherever the procedure runs; a sender that
        // gave up has closed its end and the write just fails.
        auto connection = std::make_shared<Socket>(std::move(peer));
        Dispatch([procedure, window, r, connection] {
          const LRESULT result = (*procedure)(window, r.message, WPARAM(r.wParam), LPARAM(r.lParam));
          WriteReply(*connection, {true, std::int64_t(result)}, Clock::now() + kRequestLimit);
        });
        return;
      }
    }
    WriteReply(peer, reply, Clock::now() + kRequestLimit);
  }

  std::mutex mutex_;
  std::map<std::uint32_t, LocalWindow> windows_;
  std::uint32_t lastIndex_ = 0;
  MessageDispatcher dispatcher_;
  std::string key_;
  int wake_ = -1;
  std::thread listener_;
};

// One request to the process that owns `window` (or to `pid`); nullopt when
// the peer is gone or garbled; `timedOut` tells a late answer apart.
std::optional<Reply> Ask(DWORD pid, const Request& request, UINT timeoutMs, bool* timedOut = nullptr) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  Socket s = Connect(SocketName(CurrentKey(), pid));
  Reply reply;
  if (!s.Valid()) return std::nullopt;
  if (!WriteRequest(s, request, deadline) || !ReadReply(s, reply, deadline)) {
    if (timedOut != nullptr) *timedOut = Clock::now() >= deadline;
    return std::nullopt;
  }
  return reply;
}

constexpr UINT kQueryLimitMs = 2000;

Request MessageRequest(Kind kind, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Request request;
  request.kind = kind;
  request.window = std::uintptr_t(window);
  request.message = message;
  request.wParam = wParam;
  request.lParam = lParam;
  return request;
}

bool IsLocal(HWND window) { return ProcessOf(window) == DWORD(getpid()); }

}  // namespace

HWND RegisterTopLevelWindow(const std::string& className, const std::string& title, WindowProcedure procedure) {
  try {
    return WindowHost::Instance().Register(className, title, std::move(procedure));
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

BOOL SetWindowTextA(HWND window, LPCSTR title) {
  if (WindowHost::Instance().SetTitle(window, title != nullptr ? title : "")) return TRUE;
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return FALSE;
}

BOOL DestroyWindow(HWND window) {
  if (WindowHost::Instance().Destroy(window)) return TRUE;
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return FALSE;
}

void SetWindowMessageDispatcher(MessageDispatcher dispatcher) {
  WindowHost::Instance().SetDispatcher(std::move(dispatcher));
}

HWND FindWindowA(LPCSTR className, LPCSTR windowName) {
  Request request;
  request.kind = Kind::Find;
  request.anyClass = className == nullptr;
  request.anyTitle = windowName == nullptr;
  if (className != nullptr) request.className = className;
  if (windowName != nullptr) request.title = windowName;
  if (request.className.size() > kLongestText || request.title.size() > kLongestText) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (HWND own = WindowHost::Instance().Find(request)) return own;
  for (DWORD pid : ListeningProcesses(CurrentKey())) {
    if (pid == DWORD(getpid())) continue;
    if (auto reply = Ask(pid, request, kQueryLimitMs); reply && reply->ok)
      return reinterpret_cast<HWND>(std::uintptr_t(reply->result));
  }
  SetLastError(ERROR_FILE_NOT_FOUND);
  return nullptr;
}

LRESULT SendMessageTimeoutA(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT, UINT timeoutMs,
                            DWORD_PTR* result) {
  if (result != nullptr) *result = 0;
  if (IsLocal(window)) {
    auto procedure = WindowHost::Instance().ProcedureOf(window);
    if (!procedure) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    const LRESULT answer = (*procedure)(window, message, wParam, lParam);
    if (result != nullptr) *result = DWORD_PTR(answer);
    return 1;
  }
  bool timedOut = false;
  auto reply = Ask(ProcessOf(window), MessageRequest(Kind::Send, window, message, wParam, lParam), timeoutMs, &timedOut);
  if (!reply || !reply->ok) {
    SetLastError(timedOut ? ERROR_TIMEOUT : ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (result != nullptr) *result = DWORD_PTR(reply->result);
  return 1;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR result = 0;
  SendMessageTimeoutA(window, message, wParam, lParam, SMTO_NORMAL, kSendLimitMs, &result);
  return LRESULT(result);
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (IsLocal(window)) {
    auto procedure = WindowHost::Instance().ProcedureOf(window);
    if (!procedure) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    WindowHost::Instance().Dispatch([procedure, window, message, wParam, lParam] { (*procedure)(window, message, wParam, lParam); });
    return TRUE;
  }
  auto reply = Ask(ProcessOf(window), MessageRequest(Kind::Post, window, message, wParam, lParam), kQueryLimitMs);
  if (reply && reply->ok) return TRUE;
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return FALSE;
}

BOOL IsWindow(HWND window) {
  if (window == nullptr) return FALSE;
  if (IsLocal(window)) return WindowHost::Instance().Exists(window) ? TRUE : FALSE;
  auto reply = Ask(ProcessOf(window), MessageRequest(Kind::Exists, window, 0, 0, 0), kQueryLimitMs);
  return reply && reply->ok ? TRUE : FALSE;
}

DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId) {
  if (processId != nullptr) *processId = 0;
  if (!IsWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // Windows are owned by the main thread, whose id is the process id here.
  const DWORD pid = ProcessOf(window);
  if (processId != nullptr) *processId = pid;
  return pid;
}

}  // namespace win
