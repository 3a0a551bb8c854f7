/*
 * Tests of TApplication and forms on the offscreen Qt platform. Forms can be found through the
 * win:: calls by class and by title, and a message sent from another thread is handled on the GUI
 * thread. The tests also cover session end (hooks and forms are asked, then told), behaviour once
 * the program ends, the program icon, and HasDisplay's choice of platform. Each TEST_F gets its
 * own TApplication on top of the MachineRootTest fixture.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <QApplication>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <thread>

#include "platform/msgbox.h"
#include "testing/machine_root_fixture.h"
#include "vcl/application.h"
#include "vcl/form.h"
#include "vcl/message_box.h"
#include "vcl/program_icons.h"

namespace {

using namespace vcl;

class ApplicationTest : public testing_support::MachineRootTest {
 protected:
  TApplication application;
};

// The loop blocks until an event arrives, so whatever makes done true must also post an event.
// Otherwise it waits forever.
void ProcessEventsUntil(const std::function<bool()>& done) {
  while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

TEST_F(ApplicationTest, FormsAreWindowsThatAnswerOnTheGuiThread) {
  auto form = std::make_unique<TForm>("TWindowProbe", "First");
  const HWND handle = form->Handle();
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(win::FindWindowA("TWindowProbe", nullptr), handle);
  form->setWindowTitle("Second");
  // Asking for "second" finds the form titled "Second", so title lookup is expected to ignore
  // case.
  EXPECT_EQ(win::FindWindowA(nullptr, "second"), handle);

  bool onGuiThread = false;
  form->SetMessageHandler([&](TMessage& m) {
    if (m.Msg != win::WM_USER + 1) return false;
    onGuiThread = QThread::currentThread() == qApp->thread();
    // WParam 21 gives Result 42, the value checked below.
    m.Result = LRESULT(m.WParam * 2);
    return true;
  });
  std::atomic<bool> sent = false;
  LRESULT answer = 0;
  // SendMessageA blocks this thread until the handler has run on the GUI thread, so the main
  // thread must keep processing events meanwhile.
  std::thread sender([&] {
    answer = win::SendMessageA(handle, win::WM_USER + 1, 21, 0);
    sent = true;
    QMetaObject::invokeMethod(qApp, [] {}, Qt::QueuedConnection);  // wakes the loop below
  });
  ProcessEventsUntil([&] { return sent.load(); });
  sender.join();
  EXPECT_EQ(answer, 42);
  EXPECT_TRUE(onGuiThread);

  // A posted WM_CLOSE closes the form once the GUI thread gets to it.
  form->show();
  ASSERT_TRUE(win::PostMessageA(handle, win::WM_CLOSE, 0, 0));
  // A posted message is only queued: the form is still visible until the loop below handles it.
  EXPECT_TRUE(form->isVisible());
  ProcessEventsUntil([&] { return !form->isVisible(); });

  form.reset();
  EXPECT_EQ(win::FindWindowA("TWindowProbe", nullptr), nullptr);
}

TEST_F(ApplicationTest, SessionEndAsksHooksAndFormsThenEndsEvenAModalForm) {
  std::vector<std::string> seen;
  bool refuse = true;
  auto record = [&](const std::string& who) {
    // who is copied because the returned handler outlives this call, while seen and refuse are
    // shared by reference.
    return [&seen, &refuse, who](TMessage& m) {
      if (m.Msg == win::WM_QUERYENDSESSION) {
        seen.push_back(who + " query");
        if (who == "keeper" && refuse) return true;  // Result 0: refused
      }
      if (m.Msg == win::WM_ENDSESSION) seen.push_back(who + " end " + std::to_string(m.WParam));
      return false;
    };
  };
  const int hook = application.HookMainWindow(record("hook"));
  TForm keeper("TKeeperForm"), other("TOtherForm");
  keeper.SetMessageHandler(record("keeper"));
  other.SetMessageHandler(record("other"));

  EXPECT_FALSE(application.QueryEndSession());
  // The query stops at keeper's refusal: other is never asked.
  EXPECT_EQ(seen, (std::vector<std::string>{"hook query", "keeper query"}));
  EXPECT_FALSE(application.Terminated());

  // SIGTERM cannot be refused: everyone is asked and told, and the modal
  // form's loop ends with Cancel.
  seen.clear();
  // A zero-delay timer fires only once ShowModal's loop is running, so the signal arrives while
  // other is modal.
  QTimer::singleShot(0, [] { raise(SIGTERM); });
  EXPECT_EQ(other.ShowModal(), mrCancel);
  EXPECT_TRUE(application.Terminated());
  // keeper still refuses, yet every party is told the session ends with WParam 1.
  EXPECT_EQ(seen, (std::vector<std::string>{"hook query", "keeper query", "hook end 1", "keeper end 1",
                                            "other end 1"}));
  // Unhooking keeps the hook from outliving the seen and refuse locals it captured.
  application.UnhookMainWindow(hook);
}

// Once the program ends, nobody is there to answer: boxes and modal forms
// asked for afterwards answer as closed, and a main loop not yet run never runs.
TEST_F(ApplicationTest, OnceEndingNoBoxOrModalFormWaitsAndTheMainLoopDoesNotRun) {
  application.Terminate();
  TForm late("TLateForm");
  EXPECT_EQ(late.ShowModal(), mrCancel);
  EXPECT_FALSE(late.isVisible());
  // Each box gets the answer of being closed: IDNO for a yes/no box, IDOK for an OK box.
  EXPECT_EQ(MessageBox("Cancel the job?", "Late", win::MB_YESNO), win::IDNO);
  EXPECT_EQ(MessageBox("Done.", "Late", win::MB_OK), win::IDOK);
  EXPECT_EQ(application.Run(), 0);
}

// The program's own icon (this test program holds one) is every window's,
// drawn at each size asked for; a name the program lacks gives no icon.
TEST_F(ApplicationTest, TheProgramsIconIsEveryWindowsIconAtAnySize) {
  TForm form("TIconProbe");
  ASSERT_FALSE(form.windowIcon().isNull());
  for (int side : {16, 22, 48, 128}) {
    const QImage picture = form.windowIcon().pixmap(side, side).toImage();
    ASSERT_EQ(picture.size(), QSize(side, side));
    int opaque = 0;
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) opaque += qAlpha(picture.pixel(x, y)) == 255;
    // At side 16, more than 64 of the 256 pixels must be fully opaque.
    EXPECT_GT(opaque, side * side / 4) << side;
    EXPECT_EQ(qAlpha(picture.pixel(0, side - 1)), 0) << side;  // drawn on a transparent ground
  }
  EXPECT_TRUE(ProgramIcon("NOSUCHICON").isNull());
}

TEST(HasDisplay, FollowsThePlatformQtWouldPick) {
  const char* names[] = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"};
  std::vector<std::optional<std::string>> saved;
  // The original values are saved, with nullopt for an unset variable, and restored at the end so
  // later tests see the original environment.
  for (const char* n : names) saved.push_back(getenv(n) ? std::optional<std::string>(getenv(n)) : std::nullopt);
  const struct {
    const char *platform, *display, *wayland;
    bool found;
  } cases[] = {
      {nullptr, nullptr, nullptr, false},        {nullptr, ":0", nullptr, true},
      {nullptr, nullptr, "wayland-0", true},     {"xcb", nullptr, "wayland-0", false},
      {"wayland-egl", nullptr, "wayland-0", true}, {"offscreen", nullptr, nullptr, true},
      {"xcb:nograb", ":1", nullptr, true},
  };
  for (const auto& c : cases) {
    const char* values[] = {c.platform, c.display, c.wayland};
    for (int i = 0; i < 3; ++i) values[i] ? setenv(names[i], values[i], 1) : unsetenv(names[i]);
    // HasDisplay's stderr output is captured and thrown away, keeping it out of the test log.
    testing::internal::CaptureStderr();
    EXPECT_EQ(HasDisplay("probe"), c.found) << (c.platform ? c.platform : "-");
    testing::internal::GetCapturedStderr();
  }
  for (int i = 0; i < 3; ++i) saved[i] ? setenv(names[i], saved[i]->c_str(), 1) : unsetenv(names[i]);
}

}  // namespace
