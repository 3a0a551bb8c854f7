/*
 * Tests the window emulation under the machine-root fixture. The in-process tests cover finding
 * windows by class and title regardless of case, and sending and posting both directly and through
 * a set dispatcher. With a helper process they also cover finding, asking and ending another
 * process's window, timing out on a hung one and hiding another user's windows. Peer starts the
 * helper with its standard output on a pipe and waits for its "ready" line, so the window exists
 * before any lookup.
 */
#include "platform/window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/file.h"
#include "platform/handle.h"
#include "platform/process.h"
#include "platform/sync.h"
#include "testing/machine_root_fixture.h"

using namespace win;
using testing_support::BinPath;

namespace {

class Window : public testing_support::MachineRootTest {};

// A window procedure that records what it gets and answers wParam * 2.
struct Recorder {
  std::vector<UINT> messages;
  WindowProcedure Procedure() {
    return [this](HWND, UINT message, WPARAM w, LPARAM) -> LRESULT {
      messages.push_back(message);
      // Answers wParam times two, so the send of 21 below returns 42. The lambda holds this, so
      // the Recorder must outlive its window.
      return LRESULT(w) * 2;
    };
  }
};

TEST_F(Window, FindsItsOwnWindowsByClassAndTitleWithoutCaseAndSendsAndPosts) {
  Recorder main, help;
  HWND a = RegisterTopLevelWindow("TPelnorConfigMainForm", "Tovik Sparlo", main.Procedure());
  HWND b = RegisterTopLevelWindow("HH Parent", "Tovik Sparlo Help", help.Procedure());
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);

  EXPECT_EQ(FindWindowA("tpelnorconfigmainform", nullptr), a);
  EXPECT_EQ(FindWindowA(nullptr, "TOVIK SPARLO HELP"), b);
  // Class and title must both match one window. Here each matches a different window, so nothing
  // is found.
  EXPECT_EQ(FindWindowA("TPelnorConfigMainForm", "Tovik Sparlo Help"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(SetWindowTextA(a, "Renamed"));
  EXPECT_EQ(FindWindowA(nullptr, "renamed"), a);

  EXPECT_EQ(SendMessageA(a, WM_USER + 3, 21, 0), 42);
  EXPECT_TRUE(PostMessageA(a, WM_NULL, 0, 0));
  // With no dispatcher set, the post has already reached the procedure when this check runs.
  EXPECT_EQ(main.messages, (std::vector<UINT>{WM_USER + 3, WM_NULL}));
  DWORD pid = 0;
  EXPECT_EQ(GetWindowThreadProcessId(b, &pid), GetCurrentProcessId());
  EXPECT_EQ(pid, GetCurrentProcessId());

  EXPECT_TRUE(DestroyWindow(a));
  EXPECT_FALSE(IsWindow(a));
  EXPECT_TRUE(IsWindow(b));
  EXPECT_EQ(SendMessageA(a, WM_USER + 2, 0, 0), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_FALSE(PostMessageA(a, WM_NULL, 0, 0));
  EXPECT_EQ(GetWindowThreadProcessId(a, &pid), 0u);
  EXPECT_EQ(FindWindowA("TPelnorConfigMainForm", nullptr), nullptr);
  EXPECT_TRUE(DestroyWindow(b));
}

TEST_F(Window, PostedMessagesGoThroughTheDispatcher) {
  std::vector<std::function<void()>> queued;
  SetWindowMessageDispatcher([&](std::function<void()> task) { queued.push_back(std::move(task)); });
  Recorder r;
  HWND w = RegisterTopLevelWindow("TForm", "Form", r.Procedure());
  EXPECT_TRUE(PostMessageA(w, WM_USER + 3, 0, 0));
  // The post only queued a task; the procedure runs when the test calls that task.
  EXPECT_TRUE(r.messages.empty());
  ASSERT_EQ(queued.size(), 1u);
  queued[0]();
  EXPECT_EQ(r.messages, std::vector<UINT>{WM_USER + 3});
  // Clearing the dispatcher restores direct delivery for later tests in this process.
  SetWindowMessageDispatcher(nullptr);
  DestroyWindow(w);
}

// Another process with one window (helpers/window_test_peer.cpp); it reports
// on its standard output.
class Peer {
 public:
  explicit Peer(const std::string& title, const std::string& user = "") {
    HANDLE write = nullptr;
    EXPECT_TRUE(CreatePipe(&output_, &write, nullptr, 0));
    std::string line = "\"" + BinPath("window_test_peer") + "\" TPeerForm \"" + title + "\"";
    const std::string saved = std::getenv("SPARLO_USER");
    // SPARLO_USER is changed only around CreateProcessA, so the child starts under the given name
    // while this process keeps its own.
    if (!user.empty()) setenv("SPARLO_USER", user.c_str(), 1);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = write;
    // Inheritable handles let the pipe's write end become the child's standard output.
    started_ = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info_);
    setenv("SPARLO_USER", saved.c_str(), 1);
    // The parent's copy of the write end must close, or Line would never see the pipe end after
    // the child exits.
    CloseHandle(write);
    EXPECT_TRUE(started_);
    EXPECT_EQ(Line(), "ready");
  }
  ~Peer() {
    if (started_) {
      if (WaitForSingleObject(info_.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(info_.hProcess, 1);
      CloseHandle(info_.hProcess);
      CloseHandle(info_.hThread);
    }
    CloseHandle(output_);
  }
  DWORD Pid() const { return info_.dwProcessId; }
  // The next line the peer writes (empty when it ended).
  std::string Line() {
    // Reads one byte at a time so nothing after the newline is consumed.
    std::string text;
    char c = 0;
    DWORD read = 0;
    while (ReadFile(output_, &c, 1, &read, nullptr) && read == 1 && c != '\n') text += c;
    return text;
  }
  DWORD WaitExit() {
    DWORD code = 99;
    WaitForSingleObject(info_.hProcess, 30000);
    GetExitCodeProcess(info_.hProcess, &code);
    return code;
  }

 private:
  HANDLE output_ = nullptr;
  BOOL started_ = FALSE;
  PROCESS_INFORMATION info_{};
};

TEST_F(Window, AnotherProcessOfTheSameUserIsFoundAskedAndEnded) {
  Peer peer("Peer Window");
  HWND w = FindWindowA("TPeerForm", nullptr);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(FindWindowA(nullptr, "peer window"), w);
  EXPECT_TRUE(IsWindow(w));
  DWORD pid = 0;
  EXPECT_EQ(GetWindowThreadProcessId(w, &pid), peer.Pid());
  EXPECT_EQ(pid, peer.Pid());

  EXPECT_EQ(SendMessageA(w, 0x8001, 40, 2), 42);
  // 0 plus -5 comes back as -5, so a negative lParam and result survive the trip to the other
  // process.
  EXPECT_EQ(SendMessageA(w, 0x8001, 0, -5), -5);

  EXPECT_TRUE(PostMessageA(w, 0x8003, 0, 0));
  // Blocks until the peer prints its line, so the posted message has been handled by then.
  EXPECT_EQ(peer.Line(), "posted");

  // WM_USER + 2 (1026) makes the peer set its quit event and exit with code 0.
  EXPECT_EQ(SendMessageA(w, WM_USER + 2, 0, 0), 0);
  EXPECT_EQ(peer.WaitExit(), 0u);
  EXPECT_FALSE(IsWindow(w));
  EXPECT_EQ(FindWindowA("TPeerForm", nullptr), nullptr);
  EXPECT_EQ(SendMessageA(w, 0x8001, 1, 1), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(Window, AHungWindowTimesTheSenderOut) {
  // The test owns the mutex first, so the peer's 0x8002 handler waits until it is released.
  HANDLE release = CreateMutexA(nullptr, TRUE, "peer-release");
  Peer peer("Hung");
  HWND w = FindWindowA("TPeerForm", "Hung");
  ASSERT_NE(w, nullptr);
  DWORD_PTR result = 99;
  // With no answer within 100 ms the call returns 0, sets ERROR_TIMEOUT and zeroes result.
  EXPECT_EQ(SendMessageTimeoutA(w, 0x8002, 0, 0, SMTO_NORMAL, 100, &result), 0);
  EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
  EXPECT_EQ(result, 0u);
  ReleaseMutex(release);
  CloseHandle(release);
  // The late answer is dropped; the window goes on answering.
  EXPECT_EQ(SendMessageA(w, 0x8001, 1, 2), 3);
  SendMessageA(w, WM_USER + 2, 0, 0);
  EXPECT_EQ(peer.WaitExit(), 0u);
}

TEST_F(Window, WindowsOfAnotherUserAreNotSeen) {
  Peer peer("Other User", "someone-else");
  // The peer runs under another SPARLO_USER name, so this process does not see it.
  EXPECT_EQ(FindWindowA("TPeerForm", nullptr), nullptr);
  // Ended through its own user's eyes.
  const std::string saved = std::getenv("SPARLO_USER");
  setenv("SPARLO_USER", "someone-else", 1);
  // Under the same name as the peer, the window is found again.
  HWND w = FindWindowA("TPeerForm", nullptr);
  ASSERT_NE(w, nullptr);
  SendMessageA(w, WM_USER + 2, 0, 0);
  setenv("SPARLO_USER", saved.c_str(), 1);
  EXPECT_EQ(peer.WaitExit(), 0u);
}

}  // namespace
