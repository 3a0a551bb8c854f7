// The asynchronous progress box (unit KuFAsyncProgress): a progress window
// the caller's own loop drives through Update, without an executable component.
#pragma once
#include <string>

#include "framework7/vcl/forms.h"
#include "framework7/vcl/vcl_dialogs.h"
#include "vcl/task_windows.h"

class QLabel;
class QProgressBar;

namespace fw7 {

class TAsyncProgressForm : public CDialog {
  FW7_CLASS(TAsyncProgressForm, CDialog)

 public:
  explicit TAsyncProgressForm(TComponent* owner);
  std::string Status() const;
  void SetStatus(const std::string& status);
  // Shows the percent of Position within Min..Max when there is one.
  void SetPosition(int position);
  int Min = 0, Max = 0, Position = 0;
  bool IsCanceled() const { return canceled_; }
  void SetCanceled(bool canceled) { canceled_ = canceled; }
  vcl::TButton& CancelButton() const { return *btnCancel_; }
  QProgressBar& Bar() const { return *bar_; }
  std::string ProgressText() const;

 protected:
  void Canceled() override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QLabel* lblStatus_;
  QLabel* lblProgress_;
  QProgressBar* bar_;
  vcl::TButton* btnCancel_;
  bool canceled_ = false;
};

class CAsyncProgressBox : public CAbstractVclDialog, public virtual IAsyncProgressBox {
  FW7_COMPONENT_CLASS(CAsyncProgressBox, CAbstractVclDialog)

 public:
  explicit CAsyncProgressBox(TComponent* owner);
  ~CAsyncProgressBox() override;
  void* FindInterface(const TGUID& iid) override;
  IFormHost& GetForm() override { return *form_; }
  TAsyncProgressForm& Form() const { return *form_; }
  const vcl::TTaskWindows& TaskWindows() const { return taskWindows_; }

  std::string GetStatus() override { return form_->Status(); }
  void SetStatus(const std::string& status) override { form_->SetStatus(status); }
  int GetMin() override { return form_->Min; }
  void SetMin(int value) override { form_->Min = value; }
  int GetMax() override { return form_->Max; }
  void SetMax(int value) override { form_->Max = value; }
  int GetPosition() override { return form_->Position; }
  void SetPosition(int value) override { form_->SetPosition(value); }
  bool GetCancelDisabled() override;
  void SetCancelDisabled(bool disabled) override;
  bool GetCanceled() override { return form_->IsCanceled(); }
  void SetCanceled(bool canceled) override { form_->SetCanceled(canceled); }
  bool Update(int position) override;
  void Close() override;

 private:
  TAsyncProgressForm* form_;  // owned as a component
  vcl::TTaskWindows taskWindows_;
};

}  // namespace fw7
