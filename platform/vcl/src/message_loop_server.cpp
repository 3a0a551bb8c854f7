#include "vcl/message_loop_server.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <atomic>
#include <thread>

#include "vcl/guard.h"

namespace vcl {

int ServeOnMessageLoop(const std::function<int(const TCallRunner& runCall)>& serve) {
  std::atomic<bool> served = false;
  int result = 1;
  const TCallRunner runCall = [](const std::function<void()>& call) {
    QMetaObject::invokeMethod(qApp, [&call] { Guard(call); }, Qt::BlockingQueuedConnection);
  };
  std::thread server([&] {
    try {
      result = serve(runCall);
    } catch (...) {
      result = 1;  // a server that broke down ends the program like a broken client
    }
    // Posted, so that the waiting loop below wakes up.
    QMetaObject::invokeMethod(qApp, [&served] { served = true; }, Qt::QueuedConnection);
  });
  // Our own loop, as the forms' modal loops are: an event loop's exec would
  // return at once after the application was told to quit, before any call
  // ran, and the server thread would then wait for the GUI thread forever.
  while (!served) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  server.join();
  return result;
}

}  // namespace vcl
