// The asynchronous progress box of both framework generations: a progress
// window the caller's own loop drives, shown without waiting while the
// program's other windows take no input. Each generation's dialog form
// holds this body and names the controls as its design does.
#pragma once
#include <string>

#include "delphi/object.h"
#include "vcl/controls.h"
#include "vcl/task_windows.h"

class QLabel;
class QProgressBar;

namespace vcl {

class TForm;

struct TAsyncProgressNames {
  const char* panel;
  const char* status;
  const char* progress;
  const char* cancel;
};

class TAsyncProgressBody {
 public:
  TAsyncProgressBody(TForm& form, const TAsyncProgressNames& names);
  std::string Status() const;
  void SetStatus(const std::string& status);
  int Min = 0, Max = 0;
  int Position() const { return position_; }
  // Remembers the position; shows its percent of Min..Max when Min < Max
  // and it is not below Min.
  void SetPosition(int position);
  // Set by Cancel (button or window); stays until written false.
  bool Cancelled() const { return cancelled_; }
  void SetCancelled(bool cancelled) { cancelled_ = cancelled; }
  void Cancel();
  bool CancelDisabled() const;
  void DisableCancel();
  // The first call after construction or Close shuts the other windows out
  // and shows the form without waiting; then the position. True while the
  // user has not cancelled.
  bool Progress(int position);
  // Lets the other windows in again (once) and hides the form.
  void Close();

  TButton& CancelButton() const { return *cancel_; }
  QProgressBar& Bar() const { return *bar_; }
  std::string ProgressText() const;
  const TTaskWindows& TaskWindows() const { return taskWindows_; }

 private:
  TForm& form_;
  QLabel* status_;
  QLabel* progress_;
  QProgressBar* bar_;
  TButton* cancel_;
  int position_ = 0;
  bool cancelled_ = false;
  TTaskWindows taskWindows_;
};

// The calls the progress box objects of both generations pass on to their
// form's body; each generation adds its own names for the cancel flag and the
// progress step. ProgressForm has Body().
template <class Dialog, class Interface, class ProgressForm>
class TAsyncProgressBoxOf : public Dialog, public virtual Interface {
 public:
  explicit TAsyncProgressBoxOf(delphi::TComponent* owner) : Dialog(owner), form_(delphi::New<ProgressForm>(this)) {}
  // Closes first, so the other windows are always let in again.
  ~TAsyncProgressBoxOf() override { body().Close(); }
  ProgressForm& Form() const { return *form_; }

  std::string GetStatus() override { return body().Status(); }
  void SetStatus(const std::string& status) override { body().SetStatus(status); }
  int GetMin() override { return body().Min; }
  void SetMin(int value) override { body().Min = value; }
  int GetMax() override { return body().Max; }
  void SetMax(int value) override { body().Max = value; }
  int GetPosition() override { return body().Position(); }
  void SetPosition(int value) override { body().SetPosition(value); }
  bool GetCancelDisabled() override { return body().CancelDisabled(); }
  void SetCancelDisabled(bool disabled) override {
    if (disabled) body().DisableCancel();
  }
  void Close() override { body().Close(); }

 protected:
  TAsyncProgressBody& body() const { return form_->Body(); }
  ProgressForm* form_;  // owned as a component
};

}  // namespace vcl
