/*
 * Provides the base component for work that runs through Execute, can be aborted, and reports
 * start, steps, progress, output, errors and finish to listeners and event handlers. Components
 * form a tree through their owners. Status, progress, output and error reports climb to the parent
 * when ToParent allows, while an abort goes down to every child. Execute keeps the state and error
 * counters and always announces finish, even when an exception leaves it.
 */
#include "framework6/rtl/execution.h"

#include <algorithm>

#include "framework6/rtl/event_log.h"
#include "framework6/rtl/exceptions.h"
#include "framework6/rtl/resources.h"
#include "framework6/rtl/sys_utils.h"
#include "framework6/rtl/system.h"

namespace fw6 {

CExecutableComponent::CExecutableComponent(TComponent* owner) : CComponent(owner) {
  if (auto* parent = dynamic_cast<CExecutableComponent*>(owner)) SetParentExecutable(parent);
}

CExecutableComponent::~CExecutableComponent() {
  // Works on a copy because SetParentExecutable erases from the children list being walked.
  const auto children = children_;
  for (CExecutableComponent* child : children) child->SetParentExecutable(nullptr);
  SetParentExecutable(nullptr);
}

template <class F>
void CExecutableComponent::Tell(F f) {
  // A copy: a listener may remove itself while it is told.
  const auto listeners = listeners_;
  for (IExecuteListener* l : listeners) f(l);
}

void CExecutableComponent::SetParentExecutable(CExecutableComponent* parent) {
  if (parent == this) return;
  // Detaches from the old parent first, so a component sits in at most one children list.
  if (parent_) std::erase(parent_->children_, this);
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
}

void CExecutableComponent::AddListener(IExecuteListener* listener) {
  if (listener) listeners_.push_back(listener);
}

void CExecutableComponent::RemoveListener(IExecuteListener* listener) {
  const auto it = std::find(listeners_.begin(), listeners_.end(), listener);
  if (it != listeners_.end()) listeners_.erase(it);
}

void CExecutableComponent::NotifyStart(CExecutableComponent* sender) {
  Tell([&](IExecuteListener* l) { l->Start(sender); });
  if (OnStart) OnStart(sender);
}

// The default run steps until HasNextStep says no or an abort is seen after a step.
void CExecutableComponent::DoExecute() {
  while (HasNextStep()) {
    ExecuteStep();
    NotifyStep(this);
    if (IsAborted()) break;
  }
}

void CExecutableComponent::NotifyStep(CExecutableComponent* sender) {
  Tell([&](IExecuteListener* l) { l->Step(sender); });
  if (OnStep) OnStep(sender);
}

void CExecutableComponent::NotifyFinish(CExecutableComponent* sender) {
  Tell([&](IExecuteListener* l) { l->Finish(sender); });
  if (OnFinish) OnFinish(sender);
}

// Marks this component aborted and passes the same sender down to each child, so the whole subtree
// stops.
void CExecutableComponent::DoAbort(CExecutableComponent* sender) {
  state_ = esAborted;
  Tell([&](IExecuteListener* l) { l->Abort(sender); });
  if (OnAbort) OnAbort(sender);
  const auto children = children_;
  for (CExecutableComponent* child : children) child->DoAbort(sender);
}

void CExecutableComponent::NotifyDone(CExecutableComponent* sender) {
  // An aborted run never reports done.
  if (IsAborted()) return;
  state_ = esDone;
  Tell([&](IExecuteListener* l) { l->Done(sender); });
  if (OnDone) OnDone(sender);
}

void CExecutableComponent::NotifyStatus(CExecutableComponent* sender, const std::string& text) {
  Tell([&](IExecuteListener* l) { l->Status(sender, text); });
  if (OnStatus) OnStatus(sender, text);
  if (ToParent()) parent_->NotifyStatus(sender, text);
}

void CExecutableComponent::NotifyProgress(CExecutableComponent* sender, std::int32_t position, std::int32_t total) {
  Tell([&](IExecuteListener* l) { l->Progress(sender, position, total); });
  if (OnProgress) OnProgress(sender, position, total);
  if (ToParent()) parent_->NotifyProgress(sender, position, total);
}

void CExecutableComponent::NotifyOutput(CExecutableComponent* sender, const std::string& text) {
  Tell([&](IExecuteListener* l) { l->Output(sender, text); });
  if (OnOutput) OnOutput(sender, text);
  if (ToParent()) parent_->NotifyOutput(sender, text);
  if (OutputStrings) OutputStrings->Add(text);
}

void CExecutableComponent::NotifyError(CExecutableComponent* sender, const std::string& text, std::int32_t code) {
  // These counters decide Execute's result: any error report turns the run into
  // esFinishedWithErrors.
  ++errorCount_;
  lastErrorCode_ = code;
  Tell([&](IExecuteListener* l) { l->Error(sender, text, code); });
  if (OnError) OnError(sender, text, code);
  if (ToParent()) parent_->NotifyError(sender, text, code);
  if (OutputStrings) OutputStrings->Add(ErrorText(text, code));
}

void CExecutableComponent::CheckNotBusy() const {
  if (IsRunning()) throw CExecuteException(res::SSystemBusy);
}

void CExecutableComponent::LogException(const Exception& e) {
  CSystem::EventLog()->Write(TimestampedText(e.Message()), etPlain, 0, "");
}

std::int32_t CExecutableComponent::Execute() {
  CheckCanExecute();
  // Start is announced before the state becomes running, so listeners still see the previous
  // state.
  NotifyStart(this);
  state_ = esRunning;
  errorCount_ = 0;
  lastErrorCode_ = 0;
  // Only a still-running state falls back to idle; the done, aborted and finished-with-errors
  // states are kept.
  auto finish = [this] {
    if (state_ == esRunning) state_ = esIdle;
    NotifyFinish(this);
  };
  std::int32_t result = 0;
  try {
    try {
      DoExecute();
      // The result is the last error code reported, so one error with code 5 returns 5 and leaves
      // the state esFinishedWithErrors.
      result = lastErrorCode_;
      if (errorCount_ > 0)
        state_ = esFinishedWithErrors;
      else if (result == 0 && state_ == esRunning)
        NotifyDone(this);
    } catch (const delphi::EAbort&) {
      state_ = esAborted;
      throw;
    } catch (const Exception& e) {
      if (Options & eoLogException) {
        LogException(e);
        // Turns the logged exception into an abort. The abort raised here skips the
        // eoOutputException branch and leaves through the outer handler.
        delphi::Abort();
      }
      if (Options & eoOutputException) ShowOutput(ExceptionText(e));
      throw;
    }
  } catch (...) {
    // Finish is announced on every exit, and then the exception continues.
    finish();
    throw;
  }
  finish();
  return result;
}

}  // namespace fw6
