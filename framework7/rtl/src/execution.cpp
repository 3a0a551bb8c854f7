/*
 * Runs a component's work through Execute and fans its events out. Execute brackets DoExecute with
 * before and after notices and keeps a run state, an error count and a result code that
 * NotifyError sets. Status, progress, message and error notices go first to the parent executable,
 * then to each registered listener, then to the single event handler; messages and errors are also
 * added to Messages. Listeners are stored as plain pointers and are never deleted here.
 */
#include "framework7/rtl/execution.h"

#include <algorithm>

#include "framework7/rtl/exceptions.h"
#include "framework7/rtl/format_message.h"
#include "framework7/rtl/resources.h"

namespace fw7 {

CExecutableComponent::~CExecutableComponent() = default;

template <class F>
void CExecutableComponent::ForEachListener(F f) {
  // A copy: a listener may remove itself while it is told.
  const auto listeners = listeners_;
  // Because the loop walks the copy, a listener removed during the loop is still called this
  // round, and one added during it waits for the next notice.
  for (IExecuteListener* l : listeners) f(l);
}

void CExecutableComponent::SetParentExecutable(CExecutableComponent* parent) {
  // Refusing the component itself keeps the parent forwarding in the Notify methods from calling
  // back into the same object.
  if (parent != this) parent_ = parent;
}

void CExecutableComponent::AddListener(IExecuteListener* listener) {
  // Null and already registered listeners are ignored, so each listener is told once per notice.
  if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
    listeners_.push_back(listener);
}

// Removes every occurrence; an unknown listener is a no-op.
void CExecutableComponent::RemoveListener(IExecuteListener* listener) { std::erase(listeners_, listener); }

void CExecutableComponent::CheckNotBusy() const {
  if (IsRunning()) throw CExecuteException(res::SSystemBusy);
}

std::int32_t CExecutableComponent::Execute() {
  // A refused run throws before any listener hears of it.
  CheckCanExecute();
  NotifyBeforeExecute();
  state_ = TExecuteState::Running;
  // The counters start fresh for each run, so the return value is the code of the last NotifyError
  // in this run, or 0.
  errorCount_ = 0;
  result_ = 0;
  auto finish = [this] {
    // Only a run still marked Running drops back to Idle; a Completed or Aborted state set during
    // the run stays visible afterwards.
    if (state_ == TExecuteState::Running) state_ = TExecuteState::Idle;
    NotifyAfterExecute();
  };
  try {
    try {
      DoExecute();
      // A run that was aborted during DoExecute is not also reported as completed.
      if (state_ == TExecuteState::Running) NotifyCompleted();
    } catch (const EAbort&) {
      Abort();
      throw;
    } catch (const Exception& e) {
      // The message is skipped when Options contains NoExceptionMessage; either way the exception
      // is rethrown.
      if (!(Options & NoExceptionMessage)) {
        try {
          NotifyMessage(CFormatMessage::FromException(e));
        } catch (...) {
          // The message is a courtesy; the work's own exception goes on.
        }
      }
      throw;
    }
  } catch (...) {
    // Thrown exits run finish here and normal ones run it below, so AfterExecute follows every run
    // that reached the try block.
    finish();
    throw;
  }
  finish();
  return result_;
}

void CExecutableComponent::NotifyBeforeExecute() {
  ForEachListener([this](IExecuteListener* l) { l->BeforeExecute(this); });
  if (OnBeforeExecute) OnBeforeExecute(this);
}

void CExecutableComponent::NotifyAfterExecute() {
  ForEachListener([this](IExecuteListener* l) { l->AfterExecute(this); });
  if (OnAfterExecute) OnAfterExecute(this);
}

void CExecutableComponent::NotifyStatus(const std::string& text) {
  if (parent_) parent_->NotifyStatus(text);
  ForEachListener([&](IExecuteListener* l) { l->Status(this, text); });
  if (OnStatus) OnStatus(this, text);
}

void CExecutableComponent::NotifyProgress(std::int32_t position, std::int32_t max) {
  // Positions past the end are clamped: 120 of 100 is reported as 100, to the parent as well.
  if (position > max) position = max;
  if (parent_) parent_->NotifyProgress(position, max);
  ForEachListener([&](IExecuteListener* l) { l->Progress(this, position, max); });
  if (OnProgress) OnProgress(this, position, max);
}

void CExecutableComponent::NotifyMessage(const std::string& text) {
  if (parent_) parent_->NotifyMessage(text);
  ForEachListener([&](IExecuteListener* l) { l->Message(this, text); });
  if (OnMessage) OnMessage(this, text);
  if (Messages) Messages->Add(text);
}

void CExecutableComponent::NotifyError(const std::string& text, std::int32_t code) {
  // The parent's own count and result change too, because the error is forwarded to it.
  ++errorCount_;
  result_ = code;
  if (parent_) parent_->NotifyError(text, code);
  ForEachListener([&](IExecuteListener* l) { l->Error(this, text, code); });
  if (OnError) OnError(this, text, code);
  // A code of 0 gives the plain error form, while a code such as 5 gives the prefixed form with
  // (5).
  if (Messages) Messages->Add(code != 0 ? CFormatMessage::ErrorCode(code, text) : CFormatMessage::Error(text));
}

void CExecutableComponent::NotifyAborted() {
  // Only the first switch to Aborted is announced, and neither Aborted nor Completed is forwarded
  // to the parent.
  if (state_ == TExecuteState::Aborted) return;
  state_ = TExecuteState::Aborted;
  ForEachListener([this](IExecuteListener* l) { l->Aborted(this); });
  if (OnAborted) OnAborted(this);
}

void CExecutableComponent::NotifyCompleted() {
  if (state_ == TExecuteState::Completed) return;
  state_ = TExecuteState::Completed;
  ForEachListener([this](IExecuteListener* l) { l->Completed(this); });
  if (OnCompleted) OnCompleted(this);
}

}  // namespace fw7
