// The asynchronous progress box (unit KuFAsyncProgress): a progress window
// the caller's own loop drives through Update, without an executable
// component. The form's controls and behaviour are the platform's, shared
// with framework-6.
#pragma once
#include <string>

#include "framework7/vcl/forms.h"
#include "framework7/vcl/vcl_dialogs.h"
#include "vcl/async_progress_form.h"

namespace fw7 {

class TAsyncProgressForm : public CDialog {
  FW7_CLASS(TAsyncProgressForm, CDialog)

 public:
  explicit TAsyncProgressForm(TComponent* owner);
  vcl::TAsyncProgressBody& Body() { return body_; }
  vcl::TButton& CancelButton() const { return body_.CancelButton(); }
  QProgressBar& Bar() const { return body_.Bar(); }
  std::string ProgressText() const { return body_.ProgressText(); }

 protected:
  void Canceled() override { body_.Cancel(); }
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  vcl::TAsyncProgressBody body_;
};

class CAsyncProgressBox : public vcl::TAsyncProgressBoxOf<CAbstractVclDialog, IAsyncProgressBox, TAsyncProgressForm> {
  FW7_COMPONENT_CLASS(CAsyncProgressBox, CAbstractVclDialog)

 public:
  using TAsyncProgressBoxOf::TAsyncProgressBoxOf;
  void* FindInterface(const TGUID& iid) override;
  IFormHost& GetForm() override { return *form_; }
  const vcl::TTaskWindows& TaskWindows() const { return body().TaskWindows(); }

  bool GetCanceled() override { return body().Cancelled(); }
  void SetCanceled(bool canceled) override { body().SetCancelled(canceled); }
  bool Update(int position) override { return body().Progress(position); }
};

}  // namespace fw7
