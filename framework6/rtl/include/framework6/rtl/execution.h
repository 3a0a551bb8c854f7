// The base of every long-running framework-6 operation (unit KuExecution):
// one execution protocol with a state, an error count and the last error
// code, notifications to listeners, events and the parent, and an abort that
// reaches every child. Components run on the calling thread.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework6/rtl/object.h"

namespace fw6 {

class CExecutableComponent;

// Told of a run in the order listeners, event, parent.
class IExecuteListener : public virtual IInterface {
 public:
  static constexpr TGUID IID = GuidOf("{3DDAE71E-0E33-11D4-92BD-00105A1FF090}");
  virtual void Start(CExecutableComponent* sender) = 0;
  virtual void Step(CExecutableComponent* sender) = 0;
  virtual void Finish(CExecutableComponent* sender) = 0;
  virtual void Status(CExecutableComponent* sender, const std::string& text) = 0;
  virtual void Progress(CExecutableComponent* sender, std::int32_t position, std::int32_t total) = 0;
  virtual void Output(CExecutableComponent* sender, const std::string& text) = 0;
  virtual void Error(CExecutableComponent* sender, const std::string& text, std::int32_t code) = 0;
  virtual void Abort(CExecutableComponent* sender) = 0;
  virtual void Done(CExecutableComponent* sender) = 0;

 protected:
  ~IExecuteListener() = default;
};

enum TExecuteState : std::uint8_t { esIdle = 0, esRunning = 1, esAborted = 2, esFinishedWithErrors = 3, esDone = 4 };

enum TExecuteOption : std::uint8_t {
  eoLogException = 1,     // log an exception and end with a silent abort
  eoOutputException = 2,  // report an exception as an output line
};

class CExecutableComponent : public CComponent {
  DELPHI_COMPONENT_CLASS(CExecutableComponent, CComponent)

 public:
  static constexpr TGUID IID = GuidOf("{3DDAE71F-0E33-11D4-92BD-00105A1FF090}");

  // An owner that is an executable component becomes the parent.
  explicit CExecutableComponent(TComponent* owner);
  ~CExecutableComponent() override;

  std::uint8_t Options = 0;
  bool PropagateToParent = true;
  // Receives output and error lines when set (not owned).
  TStrings* OutputStrings = nullptr;

  std::function<void(CExecutableComponent*)> OnStart;
  std::function<void(CExecutableComponent*)> OnStep;
  std::function<void(CExecutableComponent*)> OnFinish;
  std::function<void(CExecutableComponent*, const std::string&)> OnStatus;
  std::function<void(CExecutableComponent*, std::int32_t, std::int32_t)> OnProgress;
  std::function<void(CExecutableComponent*, const std::string&)> OnOutput;
  std::function<void(CExecutableComponent*, const std::string&, std::int32_t)> OnError;
  std::function<void(CExecutableComponent*)> OnAbort;
  std::function<void(CExecutableComponent*)> OnDone;

  // Ignored for the component itself; leaves the old parent's children and
  // joins the new one's.
  virtual void SetParentExecutable(CExecutableComponent* parent);
  CExecutableComponent* ParentExecutable() const { return parent_; }
  const std::vector<CExecutableComponent*>& Children() const { return children_; }

  virtual void NotifyStart(CExecutableComponent* sender);
  virtual void NotifyStep(CExecutableComponent* sender);
  virtual void NotifyFinish(CExecutableComponent* sender);
  // Aborted, then every child.
  virtual void DoAbort(CExecutableComponent* sender);
  // Nothing when aborted.
  virtual void NotifyDone(CExecutableComponent* sender);
  virtual void NotifyStatus(CExecutableComponent* sender, const std::string& text);
  virtual void NotifyProgress(CExecutableComponent* sender, std::int32_t position, std::int32_t total);
  virtual void NotifyOutput(CExecutableComponent* sender, const std::string& text);
  // Counts the error and keeps its code.
  virtual void NotifyError(CExecutableComponent* sender, const std::string& text, std::int32_t code);
  // CExecuteException "System is busy." while running.
  virtual void CheckNotBusy() const;
  virtual bool IsSucceeded() const { return state_ == esDone; }
  virtual void CheckCanExecute() { CheckNotBusy(); }
  // Runs the work; returns the last error code.
  virtual std::int32_t Execute();
  virtual void Abort() { DoAbort(this); }

  // Listeners are not counted: each removes itself before it goes.
  void AddListener(IExecuteListener* listener);
  void RemoveListener(IExecuteListener* listener);

  TExecuteState State() const { return state_; }
  bool IsRunning() const { return state_ == esRunning; }
  bool IsAborted() const { return state_ == esAborted; }
  bool IsDone() const { return state_ == esDone; }
  std::int32_t ErrorCount() const { return errorCount_; }
  std::int32_t LastErrorCode() const { return lastErrorCode_; }

  void ShowStatus(const std::string& text) { NotifyStatus(this, text); }
  void ShowProgress(std::int32_t position, std::int32_t total) { NotifyProgress(this, position, total); }
  void ShowOutput(const std::string& text) { NotifyOutput(this, text); }
  // A plain event-log entry "[@<date time>] <message>".
  void LogException(const Exception& e);

 protected:
  // While HasNextStep: ExecuteStep and NotifyStep, until aborted.
  virtual void DoExecute();
  virtual bool HasNextStep() { return false; }
  virtual void ExecuteStep() {}

 private:
  template <class F>
  void Tell(F f);
  bool ToParent() const { return parent_ && PropagateToParent; }

  std::vector<CExecutableComponent*> children_;
  std::vector<IExecuteListener*> listeners_;
  CExecutableComponent* parent_ = nullptr;
  TExecuteState state_ = esIdle;
  std::int32_t errorCount_ = 0;
  std::int32_t lastErrorCode_ = 0;
};

}  // namespace fw6
