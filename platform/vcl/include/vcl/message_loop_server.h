// A local server whose calls are served by the GUI thread's message loop, as
// an apartment-threaded COM server's are: the server reads its client on a
// thread of its own and hands each call to the GUI thread, waiting for it,
// so calls run one at a time and may show forms (a modal form inside a call
// holds the next call back until it closes).
#pragma once
#include <functional>

namespace vcl {

// Runs a call on the GUI thread and returns once it has run.
using TCallRunner = std::function<void(const std::function<void()>& call)>;

// Runs serve on a thread of its own while the GUI thread runs the message
// loop; the loop ends when serve returns, with serve's result. Needs the
// program's QApplication. A call that raises is shown by the exception guard.
int ServeOnMessageLoop(const std::function<int(const TCallRunner& runCall)>& serve);

}  // namespace vcl
