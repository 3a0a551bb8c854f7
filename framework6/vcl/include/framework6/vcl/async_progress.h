// The asynchronous progress box (unit KuFAsyncProgress): a progress window
// the caller drives itself, its loop calling Progress until it answers
// false. The form's controls and behaviour are the platform's, shared with
// framework-7.
#pragma once
#include <string>

#include "framework6/vcl/vcl_dialogs.h"
#include "vcl/async_progress_form.h"

namespace fw6 {

class IAsyncProgressBox : public virtual IDialog {
 public:
  static constexpr TGUID IID = GuidOf("{BF5E3C89-0FC5-11D4-B7D0-00105A20EB56}");
  virtual std::string GetStatus() = 0;
  virtual void SetStatus(const std::string& status) = 0;
  virtual int GetMin() = 0;
  virtual void SetMin(int value) = 0;
  virtual int GetMax() = 0;
  virtual void SetMax(int value) = 0;
  virtual int GetPosition() = 0;
  virtual void SetPosition(int value) = 0;
  virtual bool GetCancelDisabled() = 0;
  virtual void SetCancelDisabled(bool disabled) = 0;
  virtual bool GetCancelled() = 0;
  virtual void SetCancelled(bool cancelled) = 0;
  // Shows the box on the first call; false once the user pressed Cancel.
  virtual bool Progress(int position) = 0;
  virtual void Close() = 0;

 protected:
  ~IAsyncProgressBox() = default;
};

class TAsyncProgressForm : public CDialog {
  DELPHI_CLASS(TAsyncProgressForm, CDialog)

 public:
  explicit TAsyncProgressForm(TComponent* owner);
  vcl::TAsyncProgressBody& Body() { return body_; }
  // Closing the window only says so, as the Cancel button does.
  void Cancel() override { body_.Cancel(); }

 private:
  vcl::TAsyncProgressBody body_;
};

class CAsyncProgressBox : public vcl::TAsyncProgressBoxOf<CAbstractVclDialog, IAsyncProgressBox, TAsyncProgressForm> {
  DELPHI_COMPONENT_CLASS(CAsyncProgressBox, CAbstractVclDialog)

 public:
  using TAsyncProgressBoxOf::TAsyncProgressBoxOf;
  void* FindInterface(const TGUID& iid) override;

  bool GetCancelled() override { return body().Cancelled(); }
  void SetCancelled(bool cancelled) override { body().SetCancelled(cancelled); }
  bool Progress(int position) override { return body().Progress(position); }

 protected:
  vcl::TForm* CreateControl() override { return form_; }
};

}  // namespace fw6
