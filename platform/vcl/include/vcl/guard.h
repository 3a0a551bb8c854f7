// No exception crosses Qt: every slot, event handler and timer of the widget
// layer runs its code through Guard. EAbort ends silently; anything else goes
// to the application's exception handler (its error box and log).
#pragma once
#include <functional>
#include <string>

namespace vcl {

using TExceptionHandler = std::function<void(const std::string& message, const std::string& className)>;

// Installs the application's handler; returns the previous one. Without one
// the message is logged to standard error and shown in an error box.
TExceptionHandler SetExceptionHandler(TExceptionHandler handler);
// Hands an exception's message to the handler; never throws.
void ShowException(const std::string& message, const std::string& className) noexcept;

// Runs code; false when it raised (after the exception was shown or, for
// EAbort, swallowed).
bool Guard(const std::function<void()>& code) noexcept;

}  // namespace vcl
