// A server read on its own thread has its calls run by the GUI thread's
// message loop, one at a time; the loop ends with the server.
#include <gtest/gtest.h>

#include <QApplication>
#include <QThread>
#include <stdexcept>

#include "vcl/message_loop_server.h"
#include "vcl/testing/shown_errors.h"

namespace {

TEST(MessageLoopServer, CallsRunOnTheGuiThreadOneAtATimeUntilTheServerEnds) {
  vcl::testing::ShownErrors errors;
  QThread* const gui = QThread::currentThread();
  int onGui = 0, running = 0, overlapped = 0, served = 0;
  const int result = vcl::ServeOnMessageLoop([&](const vcl::TCallRunner& runCall) {
    EXPECT_NE(QThread::currentThread(), gui);
    for (int call = 0; call < 3; ++call)
      runCall([&] {
        overlapped += running++ > 0;
        onGui += QThread::currentThread() == gui;
        QApplication::processEvents();  // a call may run a modal loop
        --running;
        ++served;
      });
    // A call that raises is shown, and the server goes on.
    runCall([] { throw std::runtime_error("the call broke"); });
    runCall([&] { ++served; });
    return 7;
  });
  EXPECT_EQ(result, 7);
  EXPECT_EQ(served, 4);
  EXPECT_EQ(onGui, 3);
  EXPECT_EQ(overlapped, 0);
  EXPECT_EQ(errors.messages, std::vector<std::string>{"the call broke"});
}

}  // namespace
