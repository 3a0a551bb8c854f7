/*
 * Turns exceptions from event code into a report. Guard runs a function, stays silent on EAbort,
 * and passes any other exception's message and class to ShowException. ShowException calls the
 * installed handler, or else logs to stderr and shows an error box.
 */
#include "vcl/guard.h"

#include <cstdio>
#include <exception>

#include "delphi/platform_exceptions.h"
#include "vcl/message_box.h"

namespace vcl {
namespace {

TExceptionHandler& Handler() {
  static TExceptionHandler handler;
  return handler;
}

}  // namespace

// Returns the previous handler so a caller can put it back; an empty handler restores the default
// report.
TExceptionHandler SetExceptionHandler(TExceptionHandler handler) {
  TExceptionHandler previous = std::move(Handler());
  Handler() = std::move(handler);
  return previous;
}

void ShowException(const std::string& message, const std::string& className) noexcept {
  try {
    if (Handler()) {
      Handler()(message, className);
      return;
    }
    std::fprintf(stderr, "exception %s: %s\n", className.c_str(), message.c_str());
    MessageBox(message, "Error", MessageBoxError);
  } catch (...) {
    // The error box itself failed: the log line above is all that is left.
  }
}

bool Guard(const std::function<void()>& code) noexcept {
  try {
    code();
    return true;
  } catch (const delphi::EAbort&) {
  } catch (const delphi::Exception& e) {
    ShowException(e.Message(), e.ClassName());
  } catch (const std::exception& e) {
    ShowException(e.what(), "Exception");
  } catch (...) {
    ShowException("Unknown exception", "Exception");
  }
  return false;
}

}  // namespace vcl
