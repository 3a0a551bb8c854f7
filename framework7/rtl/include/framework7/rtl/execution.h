// The base of every long-running operation: runs its work in one call,
// tracks a state, counts errors, keeps a result code, supports cooperative
// abort and tells its parent, listeners and events what happens.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework7/rtl/classes.h"
#include "delphi/platform_strings.h"
#include "framework7/rtl/platform_rtl.h"

namespace fw7 {

class CExecutableComponent;

class IExecuteListener : public virtual IInterface {
 public:
  static constexpr TGUID IID = GuidOf("{3DDAE71E-0E33-11D4-92BD-00105A1FF090}");
  virtual void BeforeExecute(CExecutableComponent* sender) = 0;
  virtual void AfterExecute(CExecutableComponent* sender) = 0;
  virtual void Status(CExecutableComponent* sender, const std::string& text) = 0;
  virtual void Progress(CExecutableComponent* sender, std::int32_t position, std::int32_t max) = 0;
  virtual void Message(CExecutableComponent* sender, const std::string& text) = 0;
  virtual void Error(CExecutableComponent* sender, const std::string& text, std::int32_t code) = 0;
  virtual void Aborted(CExecutableComponent* sender) = 0;
  virtual void Completed(CExecutableComponent* sender) = 0;

 protected:
  ~IExecuteListener() = default;
};

enum class TExecuteState { Idle = 0, Running = 1, Aborted = 2, Completed = 3 };

class CExecutableComponent : public CComponent {
  FW7_COMPONENT_CLASS(CExecutableComponent, CComponent)

 public:
  static constexpr std::uint32_t NoExceptionMessage = 4;

  explicit CExecutableComponent(TComponent* owner) : CComponent(owner) {}
  ~CExecutableComponent() override;

  std::uint32_t Options = 0;
  // Receives message and error lines when set (not owned).
  TStrings* Messages = nullptr;

  std::function<void(CExecutableComponent*)> OnBeforeExecute;
  std::function<void(CExecutableComponent*)> OnAfterExecute;
  std::function<void(CExecutableComponent*, const std::string&)> OnStatus;
  std::function<void(CExecutableComponent*, std::int32_t, std::int32_t)> OnProgress;
  std::function<void(CExecutableComponent*, const std::string&)> OnMessage;
  std::function<void(CExecutableComponent*, const std::string&, std::int32_t)> OnError;
  std::function<void(CExecutableComponent*)> OnAborted;
  std::function<void(CExecutableComponent*)> OnCompleted;

  // Runs the work; returns Result.
  std::int32_t Execute();
  void Abort() { NotifyAborted(); }

  TExecuteState State() const { return state_; }
  std::int32_t Result() const { return result_; }
  std::int32_t ErrorCount() const { return errorCount_; }
  bool IsRunning() const { return state_ == TExecuteState::Running; }
  bool IsAborted() const { return state_ == TExecuteState::Aborted; }
  bool IsCompleted() const { return state_ == TExecuteState::Completed; }
  virtual bool IsSucceeded() const { return IsCompleted() && errorCount_ == 0; }

  // The parent (not owned) hears status, progress, messages and errors too;
  // the component itself is ignored.
  virtual void SetParentExecutable(CExecutableComponent* parent);
  CExecutableComponent* ParentExecutable() const { return parent_; }

  void AddListener(IExecuteListener* listener);
  void RemoveListener(IExecuteListener* listener);

  virtual void NotifyBeforeExecute();
  virtual void NotifyAfterExecute();
  virtual void NotifyStatus(const std::string& text);
  virtual void NotifyProgress(std::int32_t position, std::int32_t max);
  virtual void NotifyMessage(const std::string& text);
  virtual void NotifyError(const std::string& text, std::int32_t code);
  virtual void NotifyAborted();
  virtual void NotifyCompleted();

 protected:
  virtual void DoExecute() {}
  virtual void CheckCanExecute() { CheckNotBusy(); }
  // CExecuteException "System is busy." while running.
  void CheckNotBusy() const;

 private:
  template <class F>
  void ForEachListener(F f);

  CExecutableComponent* parent_ = nullptr;
  // Not counted, as the listeners hold the component: each removes itself.
  std::vector<IExecuteListener*> listeners_;
  TExecuteState state_ = TExecuteState::Idle;
  std::int32_t result_ = 0;
  std::int32_t errorCount_ = 0;
};

}  // namespace fw7
