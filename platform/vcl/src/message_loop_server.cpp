#include "vcl/message_loop_server.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <thread>

#include "vcl/guard.h"

namespace vcl {

int ServeOnMessageLoop(const std::function<int(const TCallRunner& runCall)>& serve) {
  QEventLoop loop;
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
    // Queued: delivered by the loop even when it has not started yet.
    QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
  });
  loop.exec();
  server.join();
  return result;
}

}  // namespace vcl
